#pragma once
// The daily chain of five timed gifts. Once network time is held the chain starts: on the first
// start after local midnight (by the device clock) it resets to gift 0; each gift unlocks its
// interval after the previous one was taken (network time), and is ready when the device clock
// reaches that stamp. Once a second the side panel's counter reads the countdown, "READY" or,
// after the fifth gift, "DONE"; until network time is held the button stays, dormant, reading
// offlineLabel. The gift panel's take buttons collect a ready gift, once or
// (for a watched advert, BonusController's provider) twice.
//
// Stored: "hours24key" (the next local midnight), "nextTimeGiftKey" (when the current gift
// unlocks), "currentGiftId" (0..5; a stored value outside is read clamped, with a warning).
#include <functional>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"
#include "game/rewards/Reward.h"
#include "game/rewards/RewardCaption.h"

class TimeGiftPanel : public Singleton<TimeGiftPanel> {
    ENGINE_SCRIPT(TimeGiftPanel)
    DLOG_NAME(TimeGiftPanel)
public:
    using IconEnum = TimeGiftIcon;
    using State = TimeGiftState;

    static constexpr const char* hours24key = "hours24key";
    static constexpr const char* nextTimeGiftKey = "nextTimeGiftKey";
    static constexpr const char* kGiftIdKey = "currentGiftId";
    static constexpr int kGiftCount = 5;
    static inline int currentGiftId = 0;

    bool isDebug = false;  // per instance, set on the scene node
    engine::Color debugColor{0, 0, 0, 0};
    std::vector<engine::Ref<engine::Asset>> icons;  // sprites, by IconEnum
    // How a gift's amount reads, by BonusType; none for a kind: the amount and "sec" or nothing.
    std::vector<RewardCaption> captions;
    std::vector<Reward> rewards;
    bool isGiftOpened = false;
    engine::Ref<engine::Node> noMoreGiftsGO;  // may be absent
    engine::Ref<engine::Button> takeButton, takeX2Button;
    float timeSkip = 0;
    bool isGameAvailbalbe = false;
    bool isRewardButtonsShown = true;
    std::string offlineLabel = "OFFLINE";  // the side counter while no network time is held

    void Initialize();

    void ShowTakeRewardButtons();
    void HideTakeRewardButtons();
    void GoToNextGift();
    // The side panel's gift button: shows the take buttons when the current gift is ready.
    void OnClick_GiftButton();
    // The current gift can be taken (what the counter shows as "READY").
    bool IsCurrentGiftReady() const { return isReady_; }

    void OnUpdate() override;

    static void Describe(engine::TypeBuilder<TimeGiftPanel>& t);

private:
    void StartChain();
    void ActivateGame();
    void SetCounterAvailableIn(const Reward& reward);
    void Test();
    void CheckOncePerSecond();
    void SetCounter(const std::string& text);
    void Take(bool isX2);
    void OnTakeX2();
    static bool IsLevelReached() { return true; }
    static void ShowRewardAd(std::function<void(bool)> action, const std::string& placeholder);

    bool isReady_ = false;
};
