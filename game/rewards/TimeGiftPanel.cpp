/*
 * Runs the daily chain of timed gifts, one open at a time. Initialize leaves the panel disabled
 * until network time is held; StartChain then restarts or resumes the chain and turns updates on,
 * and a check once per second shows the countdown or marks the gift ready. A click reveals the
 * take buttons, Take applies the bonus, and GoToNextGift stores the new id and starts the next
 * wait. Two stored stamps drive it: hours24key for the day's chain and nextTimeGiftKey for the
 * current wait.
 */
#include "game/rewards/TimeGiftPanel.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "engine/content/ScriptType.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/core/CoroutineActions.h"
#include "game/data/CacheUtil.h"
#include "game/rewards/BonusController.h"
#include "game/rewards/TimeManager.h"
#include "game/ui/UIManager.h"

ENGINE_REGISTER_SCRIPT(TimeGiftPanel)

ENGINE_ON_RESET({ TimeGiftPanel::currentGiftId = 0; });

namespace {
void SetButtonActive(const engine::Ref<engine::Button>& b, bool on) {
    if (b) b->node().SetActive(on);
}
}  // namespace

void TimeGiftPanel::Describe(engine::TypeBuilder<TimeGiftPanel>& t) {
    t.Field("isDebug", &TimeGiftPanel::isDebug);
    t.Field("debugColor", &TimeGiftPanel::debugColor);
    t.Field("icons", &TimeGiftPanel::icons);
    t.Field("captions", &TimeGiftPanel::captions);
    t.Field("rewards", &TimeGiftPanel::rewards);
    t.Field("noMoreGiftsGO", &TimeGiftPanel::noMoreGiftsGO);
    t.Field("takeButton", &TimeGiftPanel::takeButton);
    t.Field("takeX2Button", &TimeGiftPanel::takeX2Button);
    t.Field("offlineLabel", &TimeGiftPanel::offlineLabel);
    t.Op("ShowTakeRewardButtons", &TimeGiftPanel::ShowTakeRewardButtons);
    t.Op("HideTakeRewardButtons", &TimeGiftPanel::HideTakeRewardButtons);
    t.Op("OnClick_GiftButton", &TimeGiftPanel::OnClick_GiftButton);
    t.Op("Test", &TimeGiftPanel::Test);
}

void TimeGiftPanel::Initialize() {
    DLOG_ENABLED();
    HideTakeRewardButtons();
    isGiftOpened = false;
    if (takeButton) takeButton->SetInteractable(false);
    // Dormant until network time is held: the button stays in view and says why it does nothing.
    if (UIManager* ui = UIManager::Instance()) {
        auto& side = ui->sideBoostButtonPanel;
        if (side.giftOpenButtonPanel) side.giftOpenButtonPanel->SetActive(true);
        if (side.giftOpenButton) side.giftOpenButton->SetInteractable(false);
    }
    SetCounter(offlineLabel);
    // No checks run until StartChain enables the script again.
    SetEnabled(false);
    engine::Ref<TimeGiftPanel> self(this);
    CoroutineActions::WaitForConditionAndDoAction(
        [] {
            TimeManager* tm = TimeManager::Instance();
            return tm && tm->internetTime.has_value();
        },
        [self] {
            if (self) self->StartChain();
        });
}

// The order matters: the day's stamp decides whether the chain restarts, that settles the gift id,
// the id picks the interval against which the gift's stamp is checked, and the rows read the id
// last.
void TimeGiftPanel::StartChain() {
    TimeManager* tm = TimeManager::Instance();
    if (!tm) return;
    const bool exists = tm->IsDateExist(hours24key);
    const bool reached = tm->IsNetDateReached(hours24key);
    DLOG("DateExist: {0}", exists);
    DLOG("IsNetDateReached: {0}", reached);
    // The next local midnight by the device clock; the fraction of the second stays.
    auto setNextMidnight = [tm] {
        using namespace std::chrono;
        // The offset serves only to find the local time of day; the stamp itself is built from the
        // UTC time. At 15:30:20.4 local the whole seconds since midnight make 15:30:20, and now +
        // 24 h less that is 00:00:00.4 of the next local day.
        const auto offset = engine::Clock::UtcOffset();
        const TimeStamp::Instant now = TimeStamp::FromSystem(engine::Clock::UtcNow());
        const TimeStamp::Instant local = now + duration_cast<TimeStamp::Duration>(offset);
        const auto sinceDayStart = local - floor<days>(local);
        const auto wholeSeconds = floor<seconds>(sinceDayStart);
        tm->SetAvailableExactTime(hours24key, now + days(1) - wholeSeconds);
    };
    // Stamps that lie further ahead than the waits that set them came from a clock far ahead
    // (a device clock set years on, then put right): their timers start again from now. The
    // midnight is taken from the device clock, so a device clock ahead of the network moves it on.
    const TimeStamp::Duration deviceAhead = std::max(tm->currentTimeDif, TimeStamp::Duration(0));
    // Only the day's stamp is moved here; gifts already taken stay taken.
    if (exists && !reached && tm->IsTooFarAhead(hours24key, std::chrono::hours(24) + deviceAhead)) setNextMidnight();
    // A new day or a first run goes back to gift 0, with its wait counted from now.
    if (!exists || reached) {
        setNextMidnight();
        currentGiftId = 0;
        CacheUtil::Set(kGiftIdKey, 0);
        if (!rewards.empty()) SetCounterAvailableIn(rewards[0]);
    }
    int id = CacheUtil::Get(kGiftIdKey, 0);
    // kGiftCount itself is a valid id: it is what GoToNextGift stores after the last gift, and the
    // counter then says DONE.
    if (id < 0 || id > kGiftCount) {
        const int fixed = std::clamp(id, 0, kGiftCount);
        engine::Log::Warning(
            fmt::format("TimeGiftPanel: the stored \"{0}\" is {1}, outside 0..{2}; it reads as {3}", kGiftIdKey, id, kGiftCount, fixed));
        id = fixed;
    }
    currentGiftId = id;
    if (currentGiftId < static_cast<int>(rewards.size()) &&
        tm->IsTooFarAhead(nextTimeGiftKey, rewards[static_cast<size_t>(currentGiftId)].Interval()))
        SetCounterAvailableIn(rewards[static_cast<size_t>(currentGiftId)]);
    // Init compares each row with currentGiftId, so this must follow the changes to the id above.
    for (size_t i = 0; i < rewards.size(); ++i) rewards[i].Init(static_cast<int>(i));
    ActivateGame();
    SetEnabled(true);
}

void TimeGiftPanel::ActivateGame() {
    isGameAvailbalbe = true;
    if (UIManager* ui = UIManager::Instance()) {
        auto& side = ui->sideBoostButtonPanel;
        if (side.giftOpenButtonPanel) side.giftOpenButtonPanel->SetActive(true);
        if (side.giftOpenButton) side.giftOpenButton->SetInteractable(true);
    }
}

void TimeGiftPanel::SetCounterAvailableIn(const Reward& reward) {
    if (TimeManager* tm = TimeManager::Instance()) tm->SetAvailableIn(nextTimeGiftKey, reward.Interval(), true);
    isGiftOpened = false;
}

void TimeGiftPanel::Test() {
    if (TimeManager* tm = TimeManager::Instance(); tm && tm->internetTime)
        tm->SetAvailableExactTime(nextTimeGiftKey, *tm->internetTime + std::chrono::seconds(5));
}

// Offers the x2 button first and the plain one 2 seconds later, if the x2 one is still in view.
// The flag stops repeated clicks from hiding the plain button again and starting another delay.
void TimeGiftPanel::ShowTakeRewardButtons() {
    if (isRewardButtonsShown) return;
    DLOG("ShowTakeRewardButtons()");
    isRewardButtonsShown = true;
    SetButtonActive(takeX2Button, true);
    SetButtonActive(takeButton, false);
    engine::Ref<engine::Button> x2 = takeX2Button, take = takeButton;
    CoroutineActions::ExecuteAction(2.0f, [x2, take] {
        if (x2 && x2->node().activeInHierarchy()) SetButtonActive(take, true);
    });
}

void TimeGiftPanel::HideTakeRewardButtons() {
    if (!isRewardButtonsShown) return;
    DLOG("HideTakeRewardButtons()");
    isRewardButtonsShown = false;
    SetButtonActive(takeButton, false);
    SetButtonActive(takeX2Button, false);
}

void TimeGiftPanel::OnClick_GiftButton() {
    if (isReady_) ShowTakeRewardButtons();
}

void TimeGiftPanel::OnUpdate() {
    const float now = engine::Time::time();
    // A check at 10.2 s sets timeSkip to 11.2, and the next one runs on the first frame after
    // that.
    if (now <= timeSkip) return;
    timeSkip = now + 1;
    CheckOncePerSecond();
}

void TimeGiftPanel::SetCounter(const std::string& text) {
    UIManager* ui = UIManager::Instance();
    if (ui && ui->sideBoostButtonPanel.giftCounterMainUIText) ui->sideBoostButtonPanel.giftCounterMainUIText->text = text;
}

void TimeGiftPanel::CheckOncePerSecond() {
    if (!isGameAvailbalbe) ActivateGame();
    // Cleared first so that the early returns below leave the gift button without effect; only a
    // reached stamp sets it again.
    isReady_ = false;
    if (currentGiftId > kGiftCount - 1) {
        SetCounter("DONE");
        return;
    }
    if (isGiftOpened) return;
    TimeManager* tm = TimeManager::Instance();
    if (!tm) return;
    if (tm->IsLocalDateReached(nextTimeGiftKey)) {
        isReady_ = true;
        SetCounter("READY");
        engine::Ref<TimeGiftPanel> self(this);
        // This runs on each check while the gift is ready, so the old listeners go first;
        // otherwise they would pile up and one tap would call Take several times.
        if (takeButton) {
            takeButton->SetInteractable(true);
            takeButton->onClick.RemoveAllListeners();
            takeButton->onClick.AddListener([self] {
                if (self) self->Take(false);
            });
        }
        if (takeX2Button) {
            takeX2Button->onClick.RemoveAllListeners();
            takeX2Button->onClick.AddListener([self] {
                if (self) self->OnTakeX2();
            });
        }
        return;
    }
    // Without network time the counter keeps its last text.
    if (tm->internetTime) SetCounter(TimeStamp::DurationText(tm->GetDifference(nextTimeGiftKey, false)));
}

// Gives the current gift, applied twice for x2, and moves the chain on. The row is fetched before
// GoToNextGift raises the id; an id outside the list gives no bonus but still advances.
void TimeGiftPanel::Take(bool isX2) {
    isReady_ = false;
    if (currentGiftId >= 0 && currentGiftId < static_cast<int>(rewards.size())) {
        Reward& r = rewards[currentGiftId];
        r.SetTaken();
        r.bonusDescription.Apply();
        if (isX2) r.bonusDescription.Apply();
    }
    const engine::Ref<engine::Button>& used = isX2 ? takeX2Button : takeButton;
    if (used) used->SetInteractable(false);
    // Must be set before GoToNextGift, which clears it through SetCounterAvailableIn; set
    // afterwards it would stay true and the next gift would never become ready.
    isGiftOpened = true;
    GoToNextGift();
    HideTakeRewardButtons();
    if (used) used->onClick.RemoveAllListeners();
}

// The gift is taken only when the advert succeeds; a failure leaves the buttons as they are. The
// placement name counts from 1: gift 0 asks for "time_reward_ads_take_x2_1".
void TimeGiftPanel::OnTakeX2() {
    engine::Ref<TimeGiftPanel> self(this);
    ShowRewardAd(
        [self](bool success) {
            if (!self) return;
            if (!success) {
                if (self->isDebug) ::DLog::D<TimeGiftPanel>("Error get time reward");
                return;
            }
            self->Take(true);
        },
        fmt::format("time_reward_ads_take_x2_{0}", currentGiftId + 1));
}

void TimeGiftPanel::ShowRewardAd(std::function<void(bool)> action, const std::string& placeholder) {
    // One advert provider serves every reward feature.
    if (BonusController::rewardAdProvider) BonusController::rewardAdProvider(std::move(action), placeholder);
}

void TimeGiftPanel::GoToNextGift() {
    SetButtonActive(takeButton, false);
    SetButtonActive(takeX2Button, false);
    currentGiftId += 1;
    // Stored at once, so a restart does not offer the taken gift again.
    CacheUtil::Set(kGiftIdKey, currentGiftId);
    // After the last gift no wait is started and isGiftOpened stays true.
    if (currentGiftId < kGiftCount) {
        if (noMoreGiftsGO) noMoreGiftsGO->SetActive(false);
        if (currentGiftId < static_cast<int>(rewards.size())) {
            Reward& next = rewards[currentGiftId];
            next.SetCurrent();
            SetCounterAvailableIn(next);
        }
    } else if (noMoreGiftsGO) {
        noMoreGiftsGO->SetActive(true);
    }
}
