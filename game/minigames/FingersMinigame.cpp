/*
 * Waits for taps on the fingers of the level's hand and reacts to each finger once.
 * StartCatchRaycast opens the tapping; from then on a press on the game view casts a ray from the
 * main camera, and a finger it hits is animated through the level's hand, which also receives this
 * mini-game. The correct finger hides the panel and disables this script, while a wrong one shakes
 * the scene and leaves the tapping open.
 */
#include "game/minigames/FingersMinigame.h"

#include "engine/anim/Animator.h"
#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/core/Log.h"
#include "game/flow/Level.h"
#include "game/fx/ShakeRelay.h"
#include "game/flow/LevelManager.h"
#include "game/minigames/FingerController.h"
#include "game/minigames/HandAnimatorController.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIRaycaster.h"

ENGINE_REGISTER_SCRIPT_BASE(FingersMinigame, MinigameBase)

void FingersMinigame::Describe(engine::TypeBuilder<FingersMinigame>& t) {
    t.Op("StartCatchRaycast", &FingersMinigame::StartCatchRaycast);
    t.Op("PlayCharacterFingersAnimation", &FingersMinigame::PlayCharacterFingersAnimation);
}

void FingersMinigame::OnCreate() {
    // The base finds the animator that PlayCharacterFingersAnimation triggers, and throws when the
    // node has none.
    MinigameBase::OnCreate();
    mainCamera = engine::Camera::main();
}

void FingersMinigame::StartCatchRaycast() {
    isCatchRaycast = true;
    if (UIManager* ui = UIManager::Instance()) ui->ShowFingersMinigamePanel();
}

void FingersMinigame::OnUpdate() {
    if (isCatchRaycast && UIRaycaster::IsGameViewPressDown()) CastRay();
}

void FingersMinigame::CastRay() {
    // The camera node may have been inactive when this script was created.
    if (!mainCamera) mainCamera = engine::Camera::main();
    if (!mainCamera) return;
    auto hit = engine::Physics::Raycast(mainCamera->ScreenPointToRay(engine::Input::mousePosition()));
    if (!hit) return;
    engine::Node* hitNode = hit->node();
    FingerController* finger = hitNode ? hitNode->GetScript<FingerController>() : nullptr;
    if (!finger || finger->IsOpened()) return;

    LevelManager* levels = LevelManager::Instance();
    Level* level = levels ? levels->currentLevel.get() : nullptr;
    HandAnimatorController* hand = level ? level->HandAnimator() : nullptr;
    if (hand) hand->PlayFingersAnimation(finger->TypeOfFinger(), this);
    else engine::Log::Error("FingersMinigame: the current level has no handAnimatorController");
    // Set even when the level has no hand, so a second tap on this finger stops at the IsOpened
    // check.
    finger->SetIsOpened(true);
    if (finger->IsCorrectFinger()) {
        if (UIManager* ui = UIManager::Instance()) ui->HideFingersMinigamePanel();
        // isCatchRaycast stays true, so disabling the script is what ends the tapping.
        SetEnabled(false);
    } else if (hand) {
        // A wrong finger: the scene shakes (the push's shake, through the hand's relay) beside the
        // wrong-tap sound of the fingers' clip, so a miss is seen as well as heard.
        if (auto* relay = hand->node().GetScript<ShakeRelay>()) relay->Shake();
    }
}

void FingersMinigame::PlayCharacterFingersAnimation(FingerType fingerType) {
    const char* trigger = FingerTypeTrigger(fingerType);
    // Finger_3 (value 2) gives the trigger "Finger_3"; a value outside the four gives null and is
    // dropped.
    if (!trigger) return;
    if (auto* a = dynamic_cast<engine::Animator*>(animator.get())) a->SetTrigger(trigger);
}

const std::vector<engine::Ref<FingerController>>& FingersMinigame::FingerControllers() {
    // Searches the level again only when the hierarchy stamp has changed. The stamp is stored even
    // if no Level is found above, so the list then stays empty until the next change. Callers get
    // a reference to the cached list, which a later call may refill.
    if (fingersStamp_ != engine::Node::hierarchyStamp()) {
        fingersStamp_ = engine::Node::hierarchyStamp();
        fingers_.clear();
        if (Level* level = node().GetScriptInParent<Level>())
            for (FingerController* f : level->node().GetScriptsInChildren<FingerController>(true)) fingers_.emplace_back(f);
    }
    return fingers_;
}

void FingersMinigame::CompleteMiniGame() {
    engine::Log::Info("FingersMinigame Completed");
    MinigameBase::CompleteMiniGame();
}
