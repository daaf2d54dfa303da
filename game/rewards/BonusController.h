#pragma once
// Runs the timed bonuses of every house: each frame the selected house is shown with its
// animators mirroring the bonuses' state, and every bonus of every house runs its offer and
// its timer. State is loaded at start and saved at quit, and also when the app is paused,
// since a paused game on a phone may be killed without a quit.
//
// Advert hook: an offer press asks ShowRewardAd, which does nothing while no advert provider
// is attached (rewardAdProvider empty), so a press never activates a bonus until then.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Math.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"
#include "game/rewards/BonusType.h"
#include "game/rewards/LocationBonuses.h"

class BonusController : public Singleton<BonusController> {
    ENGINE_SCRIPT(BonusController)
    DLOG_NAME(BonusController)
public:
    using BonusType = ::BonusType;
    using AdResult = std::function<void(bool)>;

    bool isDebug = false;  // per instance, set on the scene node
    engine::Color debugColor{0, 0, 0, 0};
    std::vector<LocationBonuses> houses;

    // Index of the shown house; nothing in the game changes it.
    static inline int LocationBonusId = 0;
    // Shows a rewarded advert for a placement and reports whether it was watched; empty: none.
    static inline std::function<void(AdResult, const std::string&)> rewardAdProvider;

    void Initialize();
    void OnStart() override;
    void OnUpdate() override;
    void OnAppPause(bool paused) override;
    void OnAppQuit() override;

    // Saves both keys of every bonus of every house.
    void SaveState();
    // Deletes both stored keys of every bonus of every house; cached values stay.
    void DeletePP();
    // Always false: what a bonus does to play is asked per type (IsActive).
    bool IsBoosted() const { return false; }
    // A bonus of the type is active in the selected house, the one the roulette activates.
    bool IsActive(BonusType type) const;

    static void Describe(engine::TypeBuilder<BonusController>& t);

private:
    static void ShowRewardAd(AdResult action, const std::string& placeholder);
    static bool IsRewardAdReady() { return true; }
};
