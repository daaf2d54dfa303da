#pragma once
// The three upgrades sold by UpgradeSystem, in the order of its buttons and looks.

enum class UpgradeType { Net = 0, Speed = 1, Earning = 2 };

inline const char* UpgradeTypeName(UpgradeType t) {
    switch (t) {
        case UpgradeType::Net:
            return "Net";
        case UpgradeType::Speed:
            return "Speed";
        case UpgradeType::Earning:
            return "Earning";
    }
    return "Unknown";
}
