#pragma once
// Kinds of timed bonus; Money and FreeSpin are roulette rewards only. Also reachable as
// BonusController::BonusType.

enum class BonusType { Boost = 0, AutoClick = 1, Vip = 2, Money = 3, FreeSpin = 4 };
