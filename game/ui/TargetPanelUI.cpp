/*
 * Places a canvas panel over a world position. Initialize hides it until the first Move, and each
 * Move projects the position once, so following a moving object takes repeated calls.
 */
#include "game/ui/TargetPanelUI.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"

ENGINE_REGISTER_SCRIPT(TargetPanelUI)

void TargetPanelUI::Describe(engine::TypeBuilder<TargetPanelUI>& t) {
    t.Field("target", &TargetPanelUI::target);
    t.Op("SetDisabled", &TargetPanelUI::SetDisabled);
}

void TargetPanelUI::Initialize() {
    SetDisabled();
    SetEnabled(true);
}

void TargetPanelUI::SetDisabled() {
    if (target->activeInHierarchy()) target->SetActive(false);
}

void TargetPanelUI::Move(const engine::Transform& world) {
    if (!target->activeInHierarchy()) target->SetActive(true);
    engine::Camera* cam = engine::Camera::main();
    // Without a camera there is no projection to place the panel by.
    if (!cam) throw engine::MissingReference("TargetPanelUI.Move: the scene has no main camera");
    target->transform.SetPosition(cam->WorldToScreenPoint(world.position()));
}
