#pragma once
// Pick the right finger of the level's hand. An animation of this node calls StartCatchRaycast
// when the hand is ready; from then on each press casts a ray from the main camera through the
// pointer, and a finger hit for the first time plays on the hand (and, through the hand's
// animation event, on this node's character). The right finger ends the taps; a closing
// animation calls CompleteMiniGame.
#include <cstdint>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "game/flow/MinigameBase.h"
#include "game/minigames/FingerType.h"

class FingerController;

class FingersMinigame : public MinigameBase {
    ENGINE_SCRIPT(FingersMinigame)
public:
    static constexpr const char* FINGER_1_ANIMATOR_TRIGGER = "Finger_1";
    static constexpr const char* FINGER_2_ANIMATOR_TRIGGER = "Finger_2";
    static constexpr const char* FINGER_3_ANIMATOR_TRIGGER = "Finger_3";
    static constexpr const char* FINGER_4_ANIMATOR_TRIGGER = "Finger_4";

    bool isCatchRaycast = false;             // taps are read while set
    engine::Ref<engine::Camera> mainCamera;  // found at creation

    void OnCreate() override;
    void OnUpdate() override;

    void StartCatchRaycast();
    // The character's reaction: the finger's trigger on this node's controller.
    void PlayCharacterFingersAnimation(FingerType fingerType);
    void CompleteMiniGame() override;
    // The finger controllers of this game's level, active or not, in hierarchy order: found on
    // first use and again after the node tree changed, never searched each frame.
    const std::vector<engine::Ref<FingerController>>& FingerControllers();

    static void Describe(engine::TypeBuilder<FingersMinigame>& t);

private:
    void CastRay();
    std::vector<engine::Ref<FingerController>> fingers_;
    uint64_t fingersStamp_ = 0;  // Node::hierarchyStamp() when fingers_ was found
};
