/*
 * Runs one bonus's two countdowns, the offer's and the active time's, on seconds passed in by the
 * caller. SetNewDelay ends an offer and rolls the next wait, TryShow counts that wait down and
 * opens the offer, and TryHide drains it. A watched advert can lead to Activate, which adds time
 * that TickActive then spends. SaveState has to be called separately, as the countdowns do not
 * store their progress.
 */
#include "game/rewards/Bonus.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/Random.h"
#include "engine/core/Log.h"
#include "game/data/CacheUtil.h"
#include "game/data/PrefsStore.h"
#include "game/flow/GameManager.h"

void Bonus::DescribeStruct(engine::StructBuilder<Bonus>& s) {
    s.Field("bonusType", &Bonus::bonusType);
    s.Field("newDelay", &Bonus::newDelay);
    s.Field("defaultShowTime", &Bonus::defaultShowTime);
    s.Field("defaultActiveTime", &Bonus::defaultActiveTime);
    s.Field("showAnimator", &Bonus::showAnimator);
    s.Field("timeAnimator", &Bonus::timeAnimator);
    s.Field("timeText", &Bonus::timeText);
    s.Field("button", &Bonus::button);
    s.Field("circleSlider", &Bonus::circleSlider);
    s.Field("saveString", &Bonus::saveString);
    s.Field("spaceCorePlacement", &Bonus::spaceCorePlacement);
}

void Bonus::SetOpen(const engine::Ref<engine::Animator>& animator, bool value) {
    static const std::string kOpen = kOpenParameter;
    if (animator) animator->SetBool(kOpen, value);
}

void Bonus::SaveState() const {
    CacheUtil::Set(ActiveKey(), isActive);
    CacheUtil::Set(TimeKey(), activeTime);
}

void Bonus::LoadState(std::function<void()> onOfferClick) {
    isActive = CacheUtil::Get(ActiveKey(), false);
    activeTime = CacheUtil::Get(TimeKey(), 0.0f);
    // A time of the wrong kind reads as the default; asked again with a sentinel to tell.
    const std::string timeKey = TimeKey();
    // The key check is needed because a key that was never stored would also return the NaN
    // sentinel, and a first run would then be reported as a bad record.
    const bool notANumber =
        !std::isfinite(activeTime) ||
        (PrefsStore::HasKey(timeKey) && std::isnan(PrefsStore::GetFloat(timeKey, std::numeric_limits<float>::quiet_NaN())));
    if (notANumber || activeTime < 0) {
        engine::Log::Warning(fmt::format("BonusController: the stored time under '{}' is {}; the bonus starts inactive", timeKey,
                                         notANumber ? "not a number" : "negative"));
        activeTime = 0;
        isActive = false;
    }
    if (isActive) SetOpen(timeAnimator, true);
    if (bonusType == BonusType::AutoClick) {
        activateAction = [] {};
        deactivateAction = [] {};
    }
    if (button && onOfferClick) button->onClick.AddListener(std::move(onOfferClick));
}

void Bonus::OnRewardAdResult(bool success) {
    if (!success) {
        engine::Log::Info("Report Score failed");
        return;
    }
    GameManager::Haptic(engine::HapticType::Light);
    SetOpen(showAnimator, false);
    if (bonusType == BonusType::Boost || bonusType == BonusType::AutoClick) Activate(0);
}

void Bonus::DeleteState() const {
    PrefsStore::DeleteKey(ActiveKey());
    PrefsStore::DeleteKey(TimeKey());
}

void Bonus::SetNewDelay() {
    isShowing = false;
    showingTime = defaultShowTime;
    delayToShow = engine::Random::Range(newDelay.x, newDelay.y);
}

void Bonus::Show() {
    // Called to refill showingTime. It also clears isShowing, so the flag must be set after it,
    // not before.
    SetNewDelay();
    isShowing = true;
    SetOpen(showAnimator, true);
}

void Bonus::TryShow(float deltaTime, bool isRewardAdReady) {
    // Without a ready advert the wait is held, not counted down, and resumes where it stopped.
    if (!isRewardAdReady) {
        SetOpen(showAnimator, false);
        return;
    }
    delayToShow -= deltaTime;
    // During an active bonus the wait keeps falling below zero, so an offer that came due
    // meanwhile shows on the first call after the bonus ends.
    if (delayToShow <= 0 && !isActive) Show();
}

void Bonus::TryHide(float deltaTime) {
    // Tested before subtracting. A defaultShowTime of 0 also leaves here, so the division below
    // never sees it.
    if (showingTime - deltaTime <= 0) {
        SetNewDelay();
        return;
    }
    showingTime -= deltaTime;
    if (circleSlider) circleSlider->fillAmount = showingTime / defaultShowTime;
}

void Bonus::UpdateAnimators() {
    SetOpen(showAnimator, isShowing);
    SetOpen(timeAnimator, isActive);
}

void Bonus::Activate(float time) {
    isActive = true;
    SetNewDelay();
    // Zero stands for the default time. The time is added to what is left: with 20 s remaining and
    // a default of 60, Activate(0) gives 80 s.
    if (time == 0) time = defaultActiveTime;
    activeTime += time;
    SetOpen(timeAnimator, true);
    SetOpen(showAnimator, false);
    if (activateAction) activateAction();
}

void Bonus::TickActive(float time) {
    activeTime -= time;
    if (activeTime > 0) {
        UpdateTimeText();
        return;
    }
    // The state is settled before deactivateAction runs, so the callback sees an inactive bonus
    // with no time left.
    isActive = false;
    SetOpen(timeAnimator, false);
    activeTime = 0;
    if (deactivateAction) deactivateAction();
}

void Bonus::UpdateTimeText() {
    if (!timeText) return;
    const int s = static_cast<int>(activeTime);  // toward zero
    // The initial -1 matches no remaining time, so the first call writes the text.
    if (s == shownSeconds_) return;
    shownSeconds_ = s;
    const int minutes = s / 60, seconds = s % 60;
    // Fixed buffer: a changing second costs no allocation (the text keeps its capacity).
    char buf[32];
    // 65.8 s is cut to 65 and gives "01:05"; 605 s gives "10:05". The returned end pointer marks
    // the length, so the buffer needs no terminator.
    auto end = fmt::format_to_n(buf, sizeof buf - 1, "{}{}:{}{}", s >= 600 ? "" : "0", minutes, seconds >= 10 ? "" : "0", seconds).out;
    timeText->text.assign(buf, end);
}
