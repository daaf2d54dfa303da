/*
 * Turns live particles into textured quads through the render system's shared QuadBatch. World
 * systems are drawn by a camera pass that is registered while the program's statics are set up,
 * and that pass begins and ends the batch itself. Canvas systems are added by DrawCanvasParticles,
 * which neither begins nor ends the batch, so the caller must have it open with a pixel
 * projection. Both paths share one generated dot texture and the same quad builder.
 */
#include "engine/render/ParticleRenderer.h"

#include "engine/render/GlApi.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/GlDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

namespace {
Texture& SoftDot() {
    static Texture* t = [] {
        auto* tex = new Texture(32, 32);  // lives to the end of the program
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Samples at texel centres, mapped to -1..1: x = 0 gives -0.96875 and x = 15 gives
                // -0.03125, so the dot is symmetric.
                float dx = (static_cast<float>(x) + 0.5f) / 16 - 1, dy = (static_cast<float>(y) + 0.5f) / 16 - 1;
                float a = math::Clamp01(1 - std::sqrt(dx * dx + dy * dy));
                // The factor 2.5 makes a solid core: at distance 0.6 a is 0.4 and alpha reaches 1,
                // then it falls to 0 at distance 1, leaving the corners clear.
                tex->SetPixel(x, y, {1, 1, 1, std::min(1.0f, a * 2.5f)});
            }
        tex->Apply();
        tex->SetName("ParticleDot");
        return tex;
    }();
    return *t;
}

void Quad(QuadBatch& b, Vec3 centre, Vec3 right, Vec3 up, float size, float rotationDeg, Color c) {
    float a = glm::radians(rotationDeg);
    // The axes are turned within the right/up plane and halved, so size is the full edge length.
    // At 90 degrees r points along up and u along minus right.
    Vec3 r = (right * std::cos(a) + up * std::sin(a)) * (size * 0.5f);
    Vec3 u = (up * std::cos(a) - right * std::sin(a)) * (size * 0.5f);
    Vec3 p[4] = {centre - r - u, centre + r - u, centre + r + u, centre - r + u};
    static const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    b.Quad(p, uv, c);
}

void DrawWorld(RenderSystem& rs, Camera* cam, const Mat4& vp) {
    if (!cam) return;
    std::vector<ParticleSystem*> systems;
    for (ParticleSystem* ps : rs.engine().FindAllOfType<ParticleSystem>())
        if (ps->enabled() && !ps->drawInCanvas && ps->particleCount() > 0 && (cam->cullingMask & (1 << (ps->node().layer & 31))))
            systems.push_back(ps);
    if (systems.empty()) return;
    QuadBatch& b = rs.batch();
    b.Begin(vp, &rs.mutableStats(), false);
    glEnable(GL_DEPTH_TEST);
    // Particles are still hidden by nearer meshes, but don't write depth, so their soft edges
    // can't cut holes in particles drawn later.
    glDepthMask(GL_FALSE);
    b.SetTexture(GlDevice::TextureName(SoftDot()));
    Vec3 right = cam->transform().right(), up = cam->transform().up();
    for (ParticleSystem* ps : systems)
        for (const Particle& p : ps->particles()) {
            Quad(b, ps->WorldPosition(p), right, up, p.size, p.rotation, p.color);
            ++rs.mutableStats().particles;
        }
    b.End();
    // Opaque meshes drawn after the camera passes rely on depth writes being on again.
    glDepthMask(GL_TRUE);
}

[[maybe_unused]] const bool registered = [] {
    RenderSystem::AddCameraPass(50, DrawWorld);
    return true;
}();
}  // namespace

void ParticleRenderer::DrawCanvasParticles(RenderSystem& rs, Canvas& canvas) {
    QuadBatch& b = rs.batch();
    bool any = false;
    Camera* cam = dynamic_cast<Camera*>(canvas.worldCamera.get());
    // A canvas without a camera is treated as an overlay, so its particle positions are taken as
    // pixels.
    bool overlay = canvas.renderMode == Canvas::RenderMode::ScreenSpaceOverlay || !cam;
    float scale = canvas.scaleFactor();
    for (ParticleSystem* ps : rs.engine().FindAllOfType<ParticleSystem>()) {
        if (!ps->enabled() || !ps->drawInCanvas || ps->particleCount() == 0) continue;
        if (ps->node().GetScriptInParent<Canvas>() != &canvas) continue;
        // Particles fade with the canvas groups above them, like the graphics beside them.
        const float groupAlpha = CanvasGroup::AlphaAt(ps->node());
        if (groupAlpha <= 0) continue;
        // State is set when the first visible system turns up, so a canvas without particles
        // causes no flush or texture switch.
        if (!any) {
            b.SetStencil({});
            b.SetOverrideWhite(0);
            b.SetTexture(GlDevice::TextureName(SoftDot()));
            any = true;
        }
        for (const Particle& p : ps->particles()) {
            Vec3 w = ps->WorldPosition(p);
            // Overlay canvases make world units screen pixels; camera canvases go through the camera.
            Vec3 s = overlay ? w : (cam ? cam->WorldToScreenPoint(w) : w);
            Color c = p.color;
            c.a *= groupAlpha;
            // Depth is dropped and the size follows the canvas scale: size 10 at scale 2 covers 20
            // pixels.
            Quad(b, Vec3(s.x, s.y, 0), {1, 0, 0}, {0, 1, 0}, p.size * scale, p.rotation, c);
            ++rs.mutableStats().particles;
        }
    }
}

}  // namespace engine
