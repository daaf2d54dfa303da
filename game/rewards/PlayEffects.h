#pragma once
// What the upgrades and the timed bonuses do to play, each factor written here once. Money is
// never touched: rewards, prices and earnings stay as MainData computes them.
//
//   SPEED (speedUpgradeLevel): the cut, push and tongue clips play moveEffect / moveEffect at
//       level 0 times as fast.
//   AMOUNT (netUpgradeLevel): a tap of the tap mini-games counts
//       1 + netTapGain x (netEffect / netEffect at level 0 - 1) times, at most maxNetTapFactor:
//       the held cut cuts that much faster and the push pushes that much faster.
//   BOOST: each tap counts boostTapFactor times while the bonus is active.
//   AUTO: the cut holds by itself and the push taps itself autoTapDelay seconds after it
//       begins, while the bonus is active; the fingers and the choosers wait for the player.
//   VIP: BOOST and AUTO at once.
//   The tap boost (ClickBoost): the push runs tapBoostPushFactor times as fast while taps
//       keep coming after the push's own.
// With every upgrade at level 0 and no bonus active each factor is exactly 1 and play is as it
// always was. Without a PlayEffects in the scene, upgrades and bonuses do nothing to play.
#include "engine/core/TypeInfo.h"
#include "game/core/Singleton.h"

class PlayEffects : public Singleton<PlayEffects, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(PlayEffects)
public:
    float netTapGain = 0.25f;         // share of a tap added per Net level
    float maxNetTapFactor = 3;        // Net never makes a tap count for more than this
    float boostTapFactor = 2;         // BOOST and VIP
    float tapBoostPushFactor = 1.5f;  // the push while the tap boost is kept on
    float autoTapDelay = 0.6f;        // seconds; AUTO and VIP

    void Initialize() {}

    // The cut, push and tongue clips' speed factor (SPEED).
    static float ClipSpeed();
    // How many taps one tap counts for (AMOUNT, BOOST, VIP); 1 with none of them.
    static float TapFactor();
    // The tap mini-games advance by themselves (AUTO, VIP).
    static bool AutoTaps();
    // Seconds before an auto tap; 0 without PlayEffects.
    static float AutoTapDelay();
    // The push's speed factor for a push tapped at game time `tappedAt`: the clips' speed, the
    // tap factor and, while taps on the game view keep the tap boost on since, the tap boost.
    static float PushRate(float tappedAt);

    static void Describe(engine::TypeBuilder<PlayEffects>& t);
};
