/*
 * Links the hand's Animator to the mini-game that plays on it. PlayFingersAnimation has to come
 * before PlayFingerAnimation: the first sets the trigger and stores the caller, the second sends
 * the finger back to that caller.
 */
#include "game/minigames/HandAnimatorController.h"

#include <stdexcept>

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"
#include "game/minigames/FingersMinigame.h"

ENGINE_REGISTER_SCRIPT(HandAnimatorController)

void HandAnimatorController::Describe(engine::TypeBuilder<HandAnimatorController>& t) {
    t.Op("PlayFingerAnimation", &HandAnimatorController::PlayFingerAnimation);
    t.Op("PlayPushAnimation", &HandAnimatorController::PlayPushAnimation);
}

void HandAnimatorController::OnCreate() {
    animator = GetScript<engine::Animator>();
    // Failing at creation lets the other methods use animator without testing it.
    if (!animator) throw std::runtime_error("HandAnimatorController on " + node().Path() + " has no Animator on its node");
}

void HandAnimatorController::PlayFingersAnimation(FingerType fingerType, FingersMinigame* fingersMinigame) {
    if (const char* trigger = FingerTypeTrigger(fingerType)) animator->SetTrigger(trigger);
    // Replaces the mini-game of an earlier tap; a null here makes the next PlayFingerAnimation
    // throw.
    minigame = fingersMinigame;
}

void HandAnimatorController::PlayFingerAnimation(FingerType fingerType) {
    if (!minigame)
        throw std::runtime_error("HandAnimatorController on " + node().Path() +
                                 ": PlayFingerAnimation without a fingers mini-game to answer");
    minigame->PlayCharacterFingersAnimation(fingerType);
}

void HandAnimatorController::PlayPushAnimation() { animator->SetTrigger(TONGUE_ANIMATOR_TRIGGER); }
