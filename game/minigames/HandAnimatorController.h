#pragma once
// The animated hand of a level's figure. The fingers mini-game plays a finger on it; the
// hand's finger animation then calls PlayFingerAnimation back at the moment the character
// should react. The push mini-game plays its push through the trigger "Tongue".
#include "engine/anim/Animator.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "game/minigames/FingerType.h"

class FingersMinigame;

class HandAnimatorController : public engine::Script {
    ENGINE_SCRIPT(HandAnimatorController)
public:
    static constexpr const char* FINGER_1_ANIMATOR_TRIGGER = "Finger_1";
    static constexpr const char* FINGER_2_ANIMATOR_TRIGGER = "Finger_2";
    static constexpr const char* FINGER_3_ANIMATOR_TRIGGER = "Finger_3";
    static constexpr const char* FINGER_4_ANIMATOR_TRIGGER = "Finger_4";
    static constexpr const char* TONGUE_ANIMATOR_TRIGGER = "Tongue";

    engine::Ref<engine::Animator> animator;  // on the hand's own node, found at creation
    engine::Ref<FingersMinigame> minigame;   // the fingers mini-game that last played a finger

    // Throws when the node carries no animation controller (a fault of the scene).
    void OnCreate() override;

    // Sets the finger's trigger on the hand and remembers the mini-game (also for a value
    // without a trigger).
    void PlayFingersAnimation(FingerType fingerType, FingersMinigame* fingersMinigame);
    // Called by the hand's finger animation: the character plays the same finger.
    // Throws when no fingers mini-game is remembered.
    void PlayFingerAnimation(FingerType fingerType);
    void PlayPushAnimation();

    static void Describe(engine::TypeBuilder<HandAnimatorController>& t);
};
