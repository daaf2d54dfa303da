/*
 * Shows one scene location at a time and draws the walking paths of a location as debug lines.
 * Activate is the switch: it hides the location held in the static Current, takes its place there
 * and turns its own node on. The drawing is separate from that and runs from OnLateUpdate while a
 * location asks for it.
 */
#include "game/flow/LevelLocation.h"

#include "engine/content/ScriptType.h"
#include "engine/core/DebugSwitches.h"
#include "engine/core/ResetRegistry.h"
#include "engine/render/DebugDraw.h"

ENGINE_REGISTER_SCRIPT(LevelLocation)

engine::Ref<LevelLocation> LevelLocation::Current;

// Both values are static and belong to no single location, so they have to be put back here.
ENGINE_ON_RESET({
    LevelLocation::Current.Reset();
    LevelLocation::isDebug = false;
});

namespace {
engine::DebugSwitchRegistration g_switch("LevelLocation", &LevelLocation::isDebug);

void DrawPath(const std::vector<engine::Ref<engine::Node>>& points, engine::Color color) {
    // Starts at 1 because each point is joined to the one before it: three points give two lines,
    // one point or none gives nothing. An empty entry drops the lines on both sides of it.
    for (size_t i = 1; i < points.size(); ++i) {
        engine::Node* a = points[i - 1].get();
        engine::Node* b = points[i].get();
        if (a && b) engine::DebugDraw::Line(a->transform.position(), b->transform.position(), color, 0);
    }
}
}  // namespace

void LevelLocation::Describe(engine::TypeBuilder<LevelLocation>& t) {
    t.Field("targetMercantPoint", &LevelLocation::targetMercantPoint);
    t.Field("enterMercantPoints", &LevelLocation::enterMercantPoints);
    t.Field("exitMercantPoints", &LevelLocation::exitMercantPoints);
    t.Field("isShowGizmo", &LevelLocation::isShowGizmo);
    t.Op("Activate", &LevelLocation::Activate);
}

void LevelLocation::DrawGizmo() const {
    DrawPath(enterMercantPoints, engine::Color(0, 1, 0, 1));
    DrawPath(exitMercantPoints, engine::Color(1, 0, 0, 1));
}

void LevelLocation::OnLateUpdate() {
    if (isShowGizmo && engine::DebugDraw::Visible("LevelLocation")) DrawGizmo();
}

void LevelLocation::Activate() {
    // Activating the location that is already shown must not switch its node off and on again,
    // hence the comparison with this.
    if (LevelLocation* cur = Current.get(); cur && cur != this) cur->node().SetActive(false);
    Current = this;
    node().SetActive(true);
}
