#pragma once
// One timed bonus (boost, auto tap or VIP) of a house: its offer and its timer.
//
// Offer: after a random wait in newDelay (both ends included, from the engine's seeded random)
// the offer button shows for defaultShowTime seconds while its ring drains, then a new wait
// starts. It shows only while the bonus is inactive. Timer: while active, timeText shows the
// remaining time as "MM:SS" (minutes unpadded from 600 s on: "100:00").
//
// The stored keys are saveString + "isActive" (bool) and saveString + "activeTime" (float).
// A stored time that is negative or no number is reset (with a warning naming the key), and
// the bonus starts inactive.
#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/content/FieldTraits.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/rewards/BonusType.h"

struct Bonus {
    BonusType bonusType = BonusType::Boost;
    engine::Vec2 newDelay{30, 40};  // range of the wait before the offer shows, seconds
    float delayToShow = 0;          // seconds left before the offer shows
    float defaultShowTime = 30;     // seconds an offer stays
    float showingTime = 0;          // seconds left for the showing offer
    float defaultActiveTime = 0;    // seconds given by a watched advert (and by Activate(0))
    float activeTime = 0;           // seconds left while active; saved
    bool isActive = false;          // saved
    bool isShowing = false;
    engine::Ref<engine::Animator> showAnimator;  // the offer's; bool "isOpen"
    engine::Ref<engine::Animator> timeAnimator;  // the timer's, may be absent; bool "isOpen"
    engine::Ref<engine::Text> timeText;          // may be absent
    engine::Ref<engine::Button> button;          // the offer's
    engine::Ref<engine::Image> circleSlider;     // the draining ring
    std::string saveString;                      // prefix of the two stored keys; unique per bonus
    std::string spaceCorePlacement;              // advert placement of the offer
    std::function<void()> activateAction, deactivateAction;

    static constexpr const char* kOpenParameter = "isOpen";

    std::string ActiveKey() const { return saveString + "isActive"; }
    std::string TimeKey() const { return saveString + "activeTime"; }

    void SaveState() const;
    // Loads the stored state and adds onOfferClick (the advert request) to the offer button.
    void LoadState(std::function<void()> onOfferClick);
    void DeleteState() const;
    void SetNewDelay();
    void TickActive(float time);
    void TryShow(float deltaTime, bool isRewardAdReady);
    void TryHide(float deltaTime);
    void UpdateAnimators();
    void Activate(float time);
    // What a finished advert request does: a watched one activates a boost or auto-tap bonus.
    void OnRewardAdResult(bool success);

    static void DescribeStruct(engine::StructBuilder<Bonus>& s);

private:
    void Show();
    void UpdateTimeText();
    static void SetOpen(const engine::Ref<engine::Animator>& animator, bool value);
    int shownSeconds_ = -1;  // the whole seconds timeText shows, so an unchanged second writes nothing
};
