/*
 * Keeps a global list of timed line segments and draws them as thin quads through the render
 * system's batch. Line appends to the list, Live drops what has expired and hands out the rest,
 * and DrawLines, registered as a camera pass during static initialisation, asks Live for the
 * current game time's lines. An engine reset empties the list and restores the flag and the
 * threshold.
 */
#include "engine/render/DebugDraw.h"

#include <algorithm>
#include "engine/render/GlApi.h"

#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/DebugSwitches.h"
#include "engine/render/Camera.h"
#include "engine/render/GlDevice.h"
#include "engine/render/RenderSystem.h"

namespace engine {
namespace {
std::vector<DebugLine> g_lines;
// List size at which Line sweeps out expired entries. It then becomes twice the survivors, at
// least 256 (300 left gives 600), so the sweep is not repeated on each addition.
size_t g_purgeAt = 256;
bool g_inspectorOpen = false;
ENGINE_ON_RESET({
    g_lines.clear();
    g_purgeAt = 256;
    g_inspectorOpen = false;
});

void Purge(double now) {
    g_lines.erase(std::remove_if(g_lines.begin(), g_lines.end(), [&](const DebugLine& l) { return l.until < now; }), g_lines.end());
}

// Each line as a thin quad facing the camera, about two pixels wide at any distance.
void DrawLines(RenderSystem& rs, Camera* cam, const Mat4& vp) {
    if (!cam || g_lines.empty()) return;
    const auto& lines = DebugDraw::Live(Time::timeAsDouble());
    if (lines.empty()) return;
    QuadBatch& b = rs.batch();
    b.Begin(vp, &rs.mutableStats(), false);
    glDisable(GL_DEPTH_TEST);
    b.SetTexture(GlDevice::WhiteTexture());
    const Vec3 eye = cam->transform().position();
    // World height of one pixel at distance 1: 60 degrees over 1080 rows gives about 0.00107.
    const float pixel =
        2.0f * std::tan(glm::radians(cam->fieldOfView) * 0.5f) / static_cast<float>(std::max(1, rs.engine().screenHeight()));
    static const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const DebugLine& l : lines) {
        Vec3 d = l.to - l.from;
        Vec3 mid = (l.from + l.to) * 0.5f;
        Vec3 side = glm::cross(d, eye - mid);
        float len = glm::length(side);
        // No length, or pointing straight at the eye: there is no sideways direction to divide by.
        if (len < 1e-8f) continue;
        side *= pixel * std::max(glm::length(eye - mid), 0.01f) / len;
        Vec3 p[4] = {l.from - side, l.to - side, l.to + side, l.from + side};
        b.Quad(p, uv, l.color);
    }
    b.End();
    glEnable(GL_DEPTH_TEST);
}

[[maybe_unused]] const bool registered = [] {
    RenderSystem::AddCameraPass(90, DrawLines);
    return true;
}();
}  // namespace

bool DebugDraw::Visible(const std::string& className) { return g_inspectorOpen || DebugSwitches::IsOn(className); }
void DebugDraw::SetInspectorOpen(bool open) { g_inspectorOpen = open; }
bool DebugDraw::inspectorOpen() { return g_inspectorOpen; }

void DebugDraw::Line(Vec3 from, Vec3 to, Color color, float seconds) {
    const double now = Time::timeAsDouble();
    if (g_lines.size() >= g_purgeAt) {
        Purge(now);
        g_purgeAt = std::max<size_t>(256, g_lines.size() * 2);
    }
    // Negative lifetimes count as 0. Purge compares with a strict "less than", so such a line
    // still shows at time now.
    g_lines.push_back({from, to, color, now + std::max(0.0f, seconds)});
}

const std::vector<DebugLine>& DebugDraw::Live(double now) {
    Purge(now);
    return g_lines;
}

void DebugDraw::Clear() { g_lines.clear(); }

}  // namespace engine
