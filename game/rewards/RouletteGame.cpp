/*
 * Runs the prize wheel and the timer that refills its free spins. Initialize loads the stored
 * count and has the timer start once network time is held; OnUpdate adds due spins, turns the
 * wheel and refreshes the spin button, in that order. A click spends a spin and rolls a slot,
 * AdvanceWheel eases to its angle, and the win panel opens; its take buttons lead to AddReward,
 * which reads rolledValue again. The count lives in a member and in storage, and the two are
 * written together.
 */
#include "game/rewards/RouletteGame.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/core/CoroutineActions.h"
#include "game/data/CacheUtil.h"
#include "game/rewards/BonusController.h"
#include "game/rewards/RouletteFreeSlot.h"
#include "game/rewards/TimeManager.h"
#include "game/ui/UIManager.h"

ENGINE_REGISTER_SCRIPT(RouletteGame)

namespace {
// ConsumeFreeSpin relies on this to prove that the manager exists before it uses Instance()
// unchecked.
bool NetTimeHeld() {
    TimeManager* tm = TimeManager::Instance();
    return tm && tm->isInternetTimeExist && tm->internetTime.has_value();
}
void SetNodeActive(const engine::Ref<engine::Button>& b, bool on) {
    if (b) b->node().SetActive(on);
}
// A designer's "{0} FREE"; one that is no format shows the count alone rather than nothing.
std::string CountText(const std::string& format, int count) {
    try {
        return fmt::format(fmt::runtime(format), count);
    } catch (const fmt::format_error&) {
        return std::to_string(count);
    }
}
}  // namespace

void RouletteGame::FreeSpin::DescribeStruct(engine::StructBuilder<FreeSpin>& s) {
    s.Field("maxFreeSpins", &FreeSpin::maxFreeSpins);
    s.Field("hoursToNew", &FreeSpin::hoursToNew);
    s.Field("secondsToNew", &FreeSpin::secondsToNew);
}

void RouletteGame::Describe(engine::TypeBuilder<RouletteGame>& t) {
    t.Field("spinnerTr", &RouletteGame::spinnerTr);
    t.Field("rotationSpeed1", &RouletteGame::rotationSpeed1);
    t.Field("rotationSpeed2", &RouletteGame::rotationSpeed2);
    t.Field("minRotationSpeed", &RouletteGame::minRotationSpeed);
    t.Field("freeSpin", &RouletteGame::freeSpin);
    t.Field("bonuses", &RouletteGame::bonuses);
    t.Field("slots", &RouletteGame::slots);
    t.Field("spinButton", &RouletteGame::spinButton);
    t.Field("spinButtonText", &RouletteGame::spinButtonText);
    t.Field("spinLabel", &RouletteGame::spinLabel);
    t.Field("freeLabel", &RouletteGame::freeLabel);
    t.Field("freeCountLabel", &RouletteGame::freeCountLabel);
    t.Field("offlineLabel", &RouletteGame::offlineLabel);
    t.Field("spinningLabel", &RouletteGame::spinningLabel);
    t.Op("ShowPanel", &RouletteGame::ShowPanel);
    t.Op("Spin", &RouletteGame::Spin);
    t.Op("OnClick_SpinButton", &RouletteGame::OnClick_SpinButton);
}

// ---- free spins ----

RouletteGame::Duration RouletteGame::FreeSpin::Interval() const {
    return std::chrono::hours(hoursToNew) + std::chrono::seconds(secondsToNew);
}

// Reads the stored stamp once and keeps the answer, a missing stamp included. Code that writes
// kStampKey must clear stampRead_ afterwards, or IsReached goes on testing the old time.
const std::optional<TimeStamp::Instant>& RouletteGame::FreeSpin::Stamp() {
    if (!stampRead_) {
        stampRead_ = true;
        stamp_.reset();
        if (TimeManager* tm = TimeManager::Instance(); tm && tm->IsDateExist(kStampKey)) stamp_ = tm->GetExact(kStampKey);
    }
    return stamp_;
}

void RouletteGame::FreeSpin::Activate() {
    isActive = true;
    TimeManager* tm = TimeManager::Instance();
    // A stamp set by a clock far ahead would hold the spins back for as long: counted from now.
    if (tm && (!tm->IsDateExist(kStampKey) || tm->IsTooFarAhead(kStampKey, Interval()))) tm->SetAvailableIn(kStampKey, Interval(), true);
    stampRead_ = false;
}

bool RouletteGame::FreeSpin::IsReached() {
    if (freeSpins >= maxFreeSpins) return false;
    const auto& stamp = Stamp();
    TimeManager* tm = TimeManager::Instance();
    // The same test as TimeManager::IsNetDateReached, on the stamp as last read.
    return stamp && tm && tm->internetTime && *tm->internetTime >= *stamp;
}

void RouletteGame::FreeSpin::AddFreeSpin() {
    engine::Log::Info("AddFreeSpin");
    freeSpins += 1;
    CacheUtil::Set(kCountKey, freeSpins);
    // Activate and ConsumeFreeSpin pass true to count from now; false lets the new stamp follow
    // the old one, so that spins missed while away come due one after another.
    if (TimeManager* tm = TimeManager::Instance()) tm->SetAvailableIn(kStampKey, Interval(), false);
    stampRead_ = false;
}

void RouletteGame::FreeSpin::ConsumeFreeSpin() {
    // Without network time the stamp cannot be restarted; it is restarted when the timer runs.
    if (freeSpins >= maxFreeSpins && NetTimeHeld()) {
        // Spending from a full count starts the wait afresh: with 3 held the stamp may be long
        // past, and without a restart the spent spin would come back on the next frame. Below the
        // maximum the running wait is left alone.
        TimeManager::Instance()->SetAvailableIn(kStampKey, Interval(), true);
        stampRead_ = false;
    }
    freeSpins -= 1;
    CacheUtil::Set(kCountKey, freeSpins);
}

RouletteGame::Duration RouletteGame::FreeSpin::GetTimeToReward() {
    if (freeSpins >= maxFreeSpins) return Duration(0);
    TimeManager* tm = TimeManager::Instance();
    const auto& stamp = Stamp();
    if (!tm || !tm->internetTime) return Duration(0);
    // The text changes once a second: ask the manager only when the whole seconds left changed.
    const int64_t left = stamp ? std::chrono::floor<std::chrono::seconds>(*stamp - *tm->internetTime).count() : INT64_MIN + 1;
    // lastLeftSeconds_ starts at INT64_MIN and a missing stamp gives INT64_MIN + 1, so the first
    // call asks the manager in either case.
    if (left != lastLeftSeconds_) {
        lastLeftSeconds_ = left;
        lastTimeToReward_ = tm->GetDifference(kStampKey, false);
    }
    return lastTimeToReward_;
}

// ---- the wheel ----

void RouletteGame::Initialize() {
    DLOG_ENABLED();
    UIManager* ui = UIManager::Instance();
    // The listeners run long after this call, so they hold a Ref and test it instead of keeping a
    // bare this.
    engine::Ref<RouletteGame> self(this);
    if (ui) {
        ui->rouletteWinPanel.SetPanelActive(false, false);
        if (auto& b = ui->rouletteWinPanel.rouletteTakeRewardButton)
            b->onClick.AddListener([self] {
                if (self) self->OnTake();
            });
        if (auto& b = ui->rouletteWinPanel.rouletteTakeX2RewardButton)
            b->onClick.AddListener([self] {
                if (self) self->OnTakeX2();
            });
        if (auto& b = ui->sideBoostButtonPanel.rouletteOpenButton)
            b->onClick.AddListener([self] {
                if (self) self->ShowPanel();
            });
    }
    // A player with nothing stored starts with one spin.
    int count = CacheUtil::Get(kCountKey, 1);
    if (count < 0 || count > kMaxStoredCount) {
        // -4 reads as 0 and 250 as 99; a count above maxFreeSpins is kept, the timer just adds
        // none. The corrected value reaches storage with the next spin added or spent.
        const int fixed = std::clamp(count, 0, kMaxStoredCount);
        engine::Log::Warning(fmt::format("RouletteGame: the stored \"{0}\" is {1}, outside 0..{2}; it reads as {3}", kCountKey, count,
                                         kMaxStoredCount, fixed));
        count = fixed;
    }
    freeSpin.freeSpins = count;
    if (ui) {
        if (auto& n = ui->sideBoostButtonPanel.giftRouletteOpenButtons) n->SetActive(true);
        if (auto& b = ui->sideBoostButtonPanel.rouletteOpenButton) b->node().SetActive(true);
    }
    // Spins already held can be spent before this fires; only the refill waits for network time.
    CoroutineActions::WaitForConditionAndDoAction([] { return NetTimeHeld(); },
                                                  [self] {
                                                      if (self) self->freeSpin.Activate();
                                                  });
    if (spinButton)
        spinButton->onClick.AddListener([self] {
            if (self) self->OnClick_SpinButton();
        });
    SetEnabled(true);
}

void RouletteGame::ShowPanel() {
    DLOG("ShowPanel");
    FillBonusValues();
}

void RouletteGame::FillBonusValues() {
    const size_t n = std::min({slots.size(), bonuses.size(), size_t{6}});
    for (size_t i = 0; i < n; ++i)
        if (slots[i]) slots[i]->SetType(bonuses[i]);
}

// Range leaves out its upper end, giving 10 or 11 turns and slots 0 to 5. Slot 2 with 10 turns
// starts at 120 + 3600 = 3720 degrees and rests at 240, so the wheel runs down through 3480.
// Nothing is checked or spent here; OnClick_SpinButton does that first.
void RouletteGame::Spin() {
    DLOG("Spin");
    const int turns = engine::Random::Range(10, 12);
    rolledValue = engine::Random::Range(0, 6);
    rotation = static_cast<float>(rolledValue * 60 + turns * 360);
    isSpinning = true;
}

void RouletteGame::OnClick_SpinButton() {
    if (!CanSpin()) return;
    // The lower count is stored before the wheel moves, so leaving mid-spin does not give the spin
    // back.
    freeSpin.ConsumeFreeSpin();
    Spin();
}

// The badge comes first because the spin button may show its text, and the wheel moves before the
// button so that a finished spin frees it in the same frame.
void RouletteGame::OnUpdate() {
    UpdateRouletteTimerText();
    if (isSpinning) AdvanceWheel(engine::Time::deltaTime());
    UpdateSpinButton();
}

// Each frame covers a share of the angle left, held between a top and a lowest speed. With the
// default settings the top speed of 1080 degrees per second holds while more than 900 degrees are
// left (900 x 1.2 = 1080), and the lowest of 120 once fewer than 100 are left.
void RouletteGame::AdvanceWheel(float dt) {
    const float target = RestAngle(rolledValue);
    const float t = std::clamp(dt * rotationSpeed1, 0.0f, 1.0f);
    const float eased = rotation + (target - rotation) * t;
    float step = std::min(rotation - eased, 720.0f * rotationSpeed2 * dt);
    // Easing alone would only creep towards the target; the lowest step carries the wheel past it
    // and ends the spin, so minRotationSpeed must stay above 0.
    if (step < minRotationSpeed * dt) step = minRotationSpeed * dt;
    const float next = rotation - step;
    if (next < target) {
        rotation = target;
        isSpinning = false;
        OnEvent_EndOfSpin();
        return;
    }
    rotation = next;
    if (spinnerTr) spinnerTr->transform.SetLocalEulerAngles({0, 0, next});
}

void RouletteGame::OnEvent_EndOfSpin() {
    DLOG("OnEvent_EndOfSpin");
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    auto& win = ui->rouletteWinPanel;
    win.SetPanelActive(true, false);
    if (rolledValue >= 0 && rolledValue < static_cast<int>(slots.size()) && slots[rolledValue]) slots[rolledValue]->Choose();
    SetNodeActive(win.rouletteTakeX2RewardButton, true);
    SetNodeActive(win.rouletteTakeRewardButton, false);
    engine::Ref<UIManager> uiRef(ui);
    // The plain take button appears only if the x2 button is still in view, so a panel closed
    // within the 2 seconds gets no late button.
    CoroutineActions::ExecuteAction(2.0f, [uiRef] {
        if (!uiRef) return;
        auto& w = uiRef->rouletteWinPanel;
        if (w.rouletteTakeX2RewardButton && w.rouletteTakeX2RewardButton->node().activeInHierarchy())
            SetNodeActive(w.rouletteTakeRewardButton, true);
    });
}

void RouletteGame::OnTake() {
    DLOG("rouletteTakeRewardButton");
    if (UIManager* ui = UIManager::Instance()) ui->rouletteWinPanel.SetPanelActive(false, false);
    AddReward(false);
}

void RouletteGame::OnTakeX2() {
    DLOG("rouletteTakeX2RewardButton");
    engine::Ref<RouletteGame> self(this);
    // The panel closes and the reward is given only once the advert succeeds; a failure leaves the
    // panel open with its buttons.
    ShowRewardAd(
        [self](bool success) {
            if (!success) {
                engine::Log::Info("Error get free spin");
                return;
            }
            if (!self) return;
            if (UIManager* ui = UIManager::Instance()) ui->rouletteWinPanel.SetPanelActive(false, false);
            self->AddReward(true);
        },
        kAdPlacement);
}

void RouletteGame::ShowRewardAd(std::function<void(bool)> action, const std::string& placeholder) {
    // One advert provider serves every reward feature.
    if (BonusController::rewardAdProvider) BonusController::rewardAdProvider(std::move(action), placeholder);
}

void RouletteGame::AddReward(bool isX2) {
    DLOG("AddReward {0} {1}", rolledValue, isX2);
    if (rolledValue < 0 || rolledValue >= static_cast<int>(bonuses.size())) return;
    const BonusDescription d = bonuses[rolledValue];
    d.Apply();
    if (isX2) d.Apply();
}

void RouletteGame::UpdateRouletteTimerText() {
    // At most one spin is added per frame, so two missed ones arrive over two frames.
    if (freeSpin.isActive && freeSpin.IsReached()) freeSpin.AddFreeSpin();
    // Held spins are shown even before network time is there; with none, 0 stands for the
    // countdown and -1 for a timer that cannot run yet.
    const int held = freeSpin.freeSpins > 0 ? freeSpin.freeSpins : freeSpin.isActive ? 0 : -1;
    // Worked out only when the count, the state or the second changes, so a frame allocates
    // nothing between seconds.
    bool changed = !shownHeld_ || *shownHeld_ != held;
    shownHeld_ = held;
    if (held == 0) {
        const Duration left = freeSpin.GetTimeToReward();
        if (changed || !shownLeft_ || *shownLeft_ != left) {
            shownLeft_ = left;
            shownTimer_ = TimeStamp::DurationText(left);
            changed = true;
        }
    } else {
        shownLeft_.reset();
    }
    if (changed) {
        if (held > 1) shownBadge_ = CountText(freeCountLabel, held);
        else if (held == 1) shownBadge_ = freeLabel;
        else if (held == 0) shownBadge_ = shownTimer_;
        else shownBadge_ = offlineLabel;
    }
    // The badge text is worked out before this test because UpdateSpinButton reads it even when
    // the side badge is absent.
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->sideBoostButtonPanel.rouletteNextFreeSpinText) return;
    if (engine::Text* t = ui->sideBoostButtonPanel.rouletteNextFreeSpinText.get(); t->text != shownBadge_) t->text = shownBadge_;
}

void RouletteGame::UpdateSpinButton() {
    if (!spinButton) return;
    const bool can = CanSpin();
    // buttonInit_ forces the first write, whatever state the button started in.
    if (!buttonInit_ || can != shownInteractable_) spinButton->SetInteractable(can);
    shownInteractable_ = can;
    buttonInit_ = true;
    if (!spinButtonText) return;
    // Never blank: turning, ready to spin, or when the next spin comes (or why it cannot).
    const std::string& t = isSpinning ? spinningLabel : freeSpin.freeSpins > 0 ? spinLabel : shownBadge_;
    if (spinButtonText->text != t) spinButtonText->text = t;
}
