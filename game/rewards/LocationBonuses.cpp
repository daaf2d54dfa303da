/*
 * Passes the controller's requests on to the bonuses of one house and shows its widgets while its
 * index is the selected one.
 */
#include "game/rewards/LocationBonuses.h"

#include "game/rewards/BonusController.h"

bool LocationBonuses::isSelected() const { return houseId == BonusController::LocationBonusId; }

void LocationBonuses::SetVisible(bool value) {
    isVisible = value;
    if (mainGO) mainGO->SetActive(value);
    // A hidden house skips its animators; they are updated again on the next call that shows it.
    if (!value) return;
    for (auto& b : bonuses) b.UpdateAnimators();
}

void LocationBonuses::DeletePP() const {
    for (const auto& b : bonuses) b.DeleteState();
}

bool LocationBonuses::IsBonusActive(BonusType type) const {
    for (const auto& b : bonuses)
        if (b.bonusType == type && b.isActive) return true;
    return false;
}
