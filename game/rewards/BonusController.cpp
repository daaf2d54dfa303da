/*
 * Drives the bonuses of the houses from one script. OnStart numbers the houses, loads each bonus
 * and draws its first wait; OnUpdate advances offers and timers; pause and quit write the state
 * back. An offer press goes through ShowRewardAd to the provider, whose result returns to
 * OnRewardAdResult of the same bonus.
 */
#include "game/rewards/BonusController.h"

#include <algorithm>

#include "engine/content/ScriptType.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/Time.h"

ENGINE_REGISTER_SCRIPT(BonusController)

ENGINE_ON_RESET({
    BonusController::LocationBonusId = 0;
    BonusController::rewardAdProvider = nullptr;
});

void BonusController::Describe(engine::TypeBuilder<BonusController>& t) {
    t.Field("isDebug", &BonusController::isDebug);
    t.Field("debugColor", &BonusController::debugColor);
    t.Field("houses", &BonusController::houses);
}

void BonusController::Initialize() {
    DLOG_ENABLED();
    SetEnabled(true);
}

bool BonusController::IsActive(BonusType type) const {
    // Clamping before the cast turns -1 into 0 instead of a huge index. An id past the last house,
    // or an empty list, then fails the size test and gives false.
    const size_t id = static_cast<size_t>(std::clamp(LocationBonusId, 0, 1000));
    return id < houses.size() && houses[id].IsBonusActive(type);
}

void BonusController::ShowRewardAd(AdResult action, const std::string& placeholder) {
    if (rewardAdProvider) rewardAdProvider(std::move(action), placeholder);
}

void BonusController::OnStart() {
    engine::Ref<BonusController> self(this);
    for (size_t h = 0; h < houses.size(); ++h) {
        houses[h].InitHouseId(static_cast<int>(h));
        for (size_t b = 0; b < houses[h].bonuses.size(); ++b) {
            Bonus& bonus = houses[h].bonuses[b];
            // The callbacks find the bonus again through the controller, which may be gone by then.
            bonus.LoadState([self, h, b] {
                if (!self) return;
                // The indices are used again when the advert finishes, so houses and their bonuses
                // must not be removed or reordered after start.
                ShowRewardAd(
                    [self, h, b](bool success) {
                        if (self) self->houses[h].bonuses[b].OnRewardAdResult(success);
                    },
                    self->houses[h].bonuses[b].spaceCorePlacement);
            });
            bonus.SetNewDelay();
        }
    }
}

void BonusController::OnUpdate() {
    const float dt = engine::Time::deltaTime();
    const bool ready = IsRewardAdReady();
    for (auto& house : houses) {
        // Runs before this frame's ticks, so the animators get the state as it stood before them.
        house.SetVisible(house.isSelected());
        for (auto& bonus : house.bonuses) {
            if (bonus.isShowing) bonus.TryHide(dt);
            if (bonus.isActive) bonus.TickActive(dt);
            // isShowing is read again here, so an offer that TryHide has just closed gets its
            // TryShow in the same frame.
            if (!bonus.isShowing) bonus.TryShow(dt, ready);
        }
    }
}

void BonusController::SaveState() {
    for (auto& house : houses)
        for (auto& bonus : house.bonuses) bonus.SaveState();
}

void BonusController::OnAppPause(bool paused) {
    if (paused) SaveState();
}

void BonusController::OnAppQuit() { SaveState(); }

// The values in memory stay, so a later pause or quit stores the keys again.
void BonusController::DeletePP() {
    for (auto& house : houses) house.DeletePP();
}
