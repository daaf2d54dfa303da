#pragma once
// Shows a panel while another one is shown: each frame the bool "IsShow" of `leader` is copied
// to `follower` when it changed, and `onLeaderHidden` runs when the leader hides. The side
// buttons follow the tap-to-start panel this way, and the upgrades panel they open is closed
// when play starts.
#include "engine/anim/Animator.h"
#include "engine/content/ScriptType.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/ui/UiEvent.h"

class PanelFollower : public engine::Script {
    ENGINE_SCRIPT(PanelFollower)
public:
    engine::Ref<engine::Animator> leader;
    engine::Ref<engine::Animator> follower;
    engine::UiEvent<> onLeaderHidden;  // bound in the scene

    void OnLateUpdate() override;

    static void Describe(engine::TypeBuilder<PanelFollower>& t) {
        t.Field("leader", &PanelFollower::leader);
        t.Field("follower", &PanelFollower::follower);
        t.Field("onLeaderHidden", &PanelFollower::onLeaderHidden);
    }

private:
    bool seen_ = false;
    bool shown_ = false;
};
