/*
 * Puts up a hint panel while a mini-game's animation plays and takes it down on completion or
 * destruction; the panel's animator, held in shown_ from the start, is what HideHint closes.
 */
#include "game/minigames/TongueMinigame.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/core/CollectorScript.h"
#include "game/rewards/PlayEffects.h"
#include "game/ui/GenericUI.h"

ENGINE_REGISTER_SCRIPT_BASE(TongueMinigame, MinigameBase)

void TongueMinigame::Describe(engine::TypeBuilder<TongueMinigame>& t) { t.Field("hintPanel", &TongueMinigame::hintPanel); }

// A missing collector, panel or animator only costs the hint; the mini-game starts either way.
void TongueMinigame::StartMiniGame() {
    if (!hintPanel.empty()) {
        CollectorScript* registry = CollectorScript::Instance();
        engine::Node* panel = registry ? registry->GetSceneNode(hintPanel) : nullptr;
        if (auto* panelAnimator = panel ? panel->GetScript<engine::Animator>() : nullptr) {
            shown_ = engine::Ref<engine::Animator>(panelAnimator);
            GenericUI::Show(shown_);
        }
    }
    MinigameBase::StartMiniGame();
    // After the base: the node is shown there, and with it the controller is found.
    if (engine::Animator* a = animator.get()) a->speed *= PlayEffects::ClipSpeed();
}

// Completion and destruction can both arrive here; clearing shown_ makes the second call do
// nothing.
void TongueMinigame::HideHint() {
    if (shown_) GenericUI::Hide(shown_);
    shown_ = {};
}

void TongueMinigame::CompleteMiniGame() {
    engine::Log::Info("TongueMinigame Completed");
    HideHint();
    MinigameBase::CompleteMiniGame();
}

// A level rebuilt mid-scene must not leave the hint up.
void TongueMinigame::OnDestroy() {
    HideHint();
}
