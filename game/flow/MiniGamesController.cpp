/*
 * Runs the mini-games of one level in list order and then plays its ending. OnCreate finds the
 * camera and disables the mini-games; StartFirstMiniGame starts entry 0, and every
 * StartNextMiniGame moves the index on by one until it passes the end of the list. LevelComplete
 * then asks the current Level which ending was earned. Both endings report the result, hide the
 * hand, show their figure and open a panel through a delayed action, but they treat the camera
 * differently: the happy one places it directly and lets it drift, the sad one sends CameraMover
 * to a viewpoint.
 */
#include "game/flow/MiniGamesController.h"

#include <algorithm>
#include <stdexcept>

#include "engine/content/ScriptType.h"
#include "engine/core/Time.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "game/core/CoroutineActions.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/MinigameBase.h"
#include "game/fx/CameraMover.h"
#include "game/minigames/HandAnimatorController.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/SocialEvents.h"
#include "game/ui/UIManager.h"

ENGINE_REGISTER_SCRIPT(MiniGamesController)

void MiniGamesController::Describe(engine::TypeBuilder<MiniGamesController>& t) {
    t.Field("idleCharacter", &MiniGamesController::idleCharacter);
    t.Field("minigames", &MiniGamesController::minigames);
    t.Field("confetti", &MiniGamesController::confetti);
    t.Field("completePlayerNode", &MiniGamesController::completePlayerNode);
    t.Field("characterNode", &MiniGamesController::characterNode);
    t.Field("cameraLevelCompleteTransform", &MiniGamesController::cameraLevelCompleteTransform);
    t.Field("failPlayerNode", &MiniGamesController::failPlayerNode);
    t.Field("cameraLevelFailTransform", &MiniGamesController::cameraLevelFailTransform);
    t.Op("StartFirstMiniGame", &MiniGamesController::StartFirstMiniGame);
    t.Op("StartNextMiniGame", &MiniGamesController::StartNextMiniGame);
}

namespace {

void SetNodeActive(const engine::Ref<engine::Node>& n, bool on) {
    if (engine::Node* node = n.get()) node->SetActive(on);
}

// The hand belongs to the level, not to this controller, so it is looked up through LevelManager.
// If any link of that chain is missing, nothing is hidden.
void HideHand() {
    LevelManager* manager = LevelManager::Instance();
    Level* level = manager ? manager->currentLevel.get() : nullptr;
    if (HandAnimatorController* hand = level ? level->HandAnimator() : nullptr) hand->node().SetActive(false);
}

}  // namespace

MinigameBase* MiniGamesController::currentMinigame() const {
    // The index equals the list size once the sequence has ended, so the upper bound is a normal
    // case here and not just a guard.
    if (currentMinigameIndex < 0 || currentMinigameIndex >= static_cast<int>(minigames.size())) return nullptr;
    return minigames[static_cast<size_t>(currentMinigameIndex)].get();
}

void MiniGamesController::OnCreate() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) throw std::runtime_error("MiniGamesController: the scene has no main camera");
    cameraTransform = &cam->node();
    for (auto& m : minigames)
        if (MinigameBase* game = m.get()) game->SetEnabled(false);
}

// The drift routine works on this controller's camera reference and must not outlive it.
void MiniGamesController::OnDestroy() { engine::StopRoutine(cameraMovingCoroutine); }

void MiniGamesController::StartFirstMiniGame() {
    // OnCreate throws before it disables the mini-games when there is no camera, so this is the
    // point where such a level is held back.
    if (!cameraTransform) {
        engine::Log::Error("MiniGamesController: the sequence of " + node().name() + " cannot start without a main camera");
        return;
    }
    SetNodeActive(idleCharacter, false);
    currentMinigameIndex = 0;
    if (MinigameBase* game = currentMinigame()) game->StartMiniGame();
    else engine::Log::Warning("MiniGamesController: no mini-game to start in " + node().name());
}

void MiniGamesController::StartNextMiniGame() {
    currentMinigameIndex += 1;
    if (currentMinigameIndex < static_cast<int>(minigames.size())) {
        if (MinigameBase* game = currentMinigame()) game->StartMiniGame();
        return;
    }
    // Reached when the index has run past the last entry: with three mini-games, the third call
    // made after StartFirstMiniGame raises it from 2 to 3 and ends the level.
    LevelComplete();
}

void MiniGamesController::LevelComplete() {
    LevelManager* manager = LevelManager::Instance();
    Level* level = manager ? manager->currentLevel.get() : nullptr;
    if (!level) {
        engine::Log::Warning("MiniGamesController: the sequence ended without a current level");
        return;
    }
    if (level->IsHappyEnd()) HappyEnd();
    else SadEnd();
}

void MiniGamesController::HappyEnd() {
    engine::Log::Info("Happy End");
    AnalyticsEvents::OnLevelCompleted();
    if (SocialEvents* social = SocialEvents::Instance()) social->OnLevelCompleted();
    // A null target makes CameraMover drop its movement at its next late update. Otherwise it
    // would go on pulling the camera towards the last mini-game's viewpoint, against the pose and
    // the drift set below.
    if (CameraMover* mover = CameraMover::Instance()) mover->SetAndMoveToTarget(nullptr, false, -1);
    HideHand();
    SetNodeActive(completePlayerNode, true);
    SetNodeActive(characterNode, true);
    if (engine::Node* cam = cameraTransform.get()) {
        // The pose is optional; without it the drift starts from wherever the camera stands.
        if (engine::Node* pose = cameraLevelCompleteTransform.get()) {
            cam->transform.SetPosition(pose->transform.position());
            cam->transform.SetRotation(pose->transform.rotation());
        }
        cameraMovingCoroutine = engine::StartRoutine(*this, CameraDrift(this));
    }
    if (engine::ParticleSystem* ps = confetti.get()) ps->Play();
    // The action captures nothing and looks up UIManager when it runs, so it does not depend on
    // this controller or its level still being there.
    CoroutineActions::ExecuteAction(2, [] {
        if (UIManager* ui = UIManager::Instance()) ui->ShowLevelRewardPanel(3);
    });
}

void MiniGamesController::SadEnd() {
    engine::Log::Info("Sad End");
    AnalyticsEvents::OnLevelFailed();
    if (SocialEvents* social = SocialEvents::Instance()) social->OnLevelFailed();
    // Here CameraMover keeps control and glides to the fail viewpoint. The -1 selects its default
    // speed, which replaces the speed the last mini-game had asked for.
    if (CameraMover* mover = CameraMover::Instance()) mover->SetAndMoveToTarget(cameraLevelFailTransform.get(), false, -1);
    HideHand();
    SetNodeActive(failPlayerNode, true);
    CoroutineActions::ExecuteAction(2, [] {
        if (UIManager* ui = UIManager::Instance()) ui->ShowGameOverPanel();
    });
}

// Creeps the camera 0.5 units along its forward direction over 2.5 seconds.
engine::Routine MiniGamesController::CameraDrift(MiniGamesController* self) {
    engine::Ref<engine::Node> cam = self->cameraTransform;
    // Start and direction are read once and every position is computed from them, so rounding does
    // not build up and a later turn of the camera does not bend the path.
    const engine::Vec3 start = cam->transform.position();
    const engine::Vec3 forward = cam->transform.forward();
    float t = 0;
    while (t < 1) {
        // Progress grows by 0.4 per second, which gives the 2.5 seconds. A frame of 0.02 s adds
        // 0.008, so 125 such frames reach 1, and the clamp makes the last step land exactly on the
        // full distance.
        t = std::clamp(t + engine::Time::deltaTime() * 0.4f, 0.0f, 1.0f);
        // The camera may have been destroyed while the routine was waiting for this frame.
        if (!cam) co_return;
        cam->transform.SetPosition(start + forward * 0.5f * t);
        co_await engine::NextFrame{};
    }
}
