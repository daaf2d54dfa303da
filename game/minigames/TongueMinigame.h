#pragma once
// A mini-game without input: its node's animation plays at its viewpoint and calls
// CompleteMiniGame at the end; the Speed upgrade plays it faster. While it plays, the main
// scene's hint panel `hintPanel` (found by name) tells the player there is nothing to do but watch.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "game/flow/MinigameBase.h"

class TongueMinigame : public MinigameBase {
    ENGINE_SCRIPT(TongueMinigame)
public:
    std::string hintPanel = "TongueMinigamePanel";  // a panel with an "IsShow" controller; empty: no hint

    void StartMiniGame() override;
    void CompleteMiniGame() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<TongueMinigame>& t);

private:
    void HideHint();
    engine::Ref<engine::Animator> shown_;
};
