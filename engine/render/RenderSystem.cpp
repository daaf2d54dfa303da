/*
 * Draws a frame when the Render phase runs: it clears the screen, renders the enabled cameras in
 * depth order, then runs the screen passes in pixel coordinates. For each camera, visible meshes
 * and sprites become Items, split into opaque and blended lists and sorted. The order is
 * pre-passes, scene lists, camera passes, then the items that ride over the camera's canvas.
 * Meshes are drawn directly while sprites and masks go through the shared QuadBatch, so the two
 * paths hand GL state back and forth. Other code adds its drawing by registering passes, which are
 * shared by the whole process.
 */
#include "engine/render/RenderSystem.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/GlDevice.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"

namespace engine {

ENGINE_SYSTEM(RenderSystem, 500);

namespace {
RenderSystem* g_current = nullptr;

struct OrderedPass {
    int order;
    RenderSystem::Pass pass;
};
// The list is a function static because passes are registered from static initialisers in other
// source files, which may run before this file's own statics exist.
std::vector<OrderedPass>& CameraPasses() {
    static std::vector<OrderedPass> p;
    return p;
}
std::vector<OrderedPass>& CameraPrePasses() {
    static std::vector<OrderedPass> p;
    return p;
}
std::vector<OrderedPass>& ScreenPasses() {
    static std::vector<OrderedPass> p;
    return p;
}
void Insert(std::vector<OrderedPass>& v, int order, RenderSystem::Pass p) {
    // upper_bound puts a new pass after those of equal order, so equal orders run in the order
    // they were registered.
    auto it = std::upper_bound(v.begin(), v.end(), order, [](int o, const OrderedPass& e) { return o < e.order; });
    v.insert(it, {order, std::move(p)});
}

// One thing to draw: a mesh with a material, or a sprite quad.
struct Item {
    Renderer* renderer;
    Mesh* mesh = nullptr;  // null for sprites
    // World matrix of the mesh. It stays the identity for skinned output, and sprites use it just
    // for their depth, since SpriteQuad reads the transform again.
    Mat4 model{1};
    Material* material = nullptr;
    float depth = 0;  // view distance, for sorting transparent things
};

Material& DefaultMaterial(const Shader& s) {
    static Material standard(Shader::Standard());
    static Material sprite(Shader::Get("Sprite"));
    return s.pass == ShaderPass::Quads ? sprite : standard;
}

// The plain texture wins over the render texture. White is the fallback, so a material without
// either shows its colour alone.
unsigned TextureFor(Material& m) {
    if (Texture* t = m.mainTexture.get()) return GlDevice::TextureName(*t);
    if (RenderTexture* rt = m.renderTexture.get()) return GlDevice::RenderTextureColor(*rt);
    return GlDevice::WhiteTexture();
}

void SpriteQuad(QuadBatch& b, SpriteRenderer& r, Sprite& s) {
    Texture* t = s.texture.get();
    b.SetTexture(t ? GlDevice::TextureName(*t) : GlDevice::WhiteTexture());
    // A zero or negative setting falls back to 100, which also avoids dividing by zero.
    float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100;
    Vec2 size{s.rect.width / ppu, s.rect.height / ppu};
    // The pivot is a fraction of the size and lands on the node's origin. A 64 x 32 rect at 100
    // pixels per unit is 0.64 x 0.32; with pivot (0.5, 0.5) it runs from (-0.32, -0.16) to (0.32,
    // 0.16).
    Vec2 lo = -s.pivot * size, hi = lo + size;
    const Mat4& m = r.transform().localToWorld();
    Vec3 p[4] = {Vec3(m * Vec4(lo.x, lo.y, 0, 1)), Vec3(m * Vec4(hi.x, lo.y, 0, 1)), Vec3(m * Vec4(hi.x, hi.y, 0, 1)),
                 Vec3(m * Vec4(lo.x, hi.y, 0, 1))};
    Vec2 a = s.uvMin(), z = s.uvMax();
    // Flipping swaps texture coordinates, not corners, so the sprite keeps its place even when the
    // pivot is off centre.
    if (r.flipX) std::swap(a.x, z.x);
    if (r.flipY) std::swap(a.y, z.y);
    Vec2 uv[4] = {{a.x, a.y}, {z.x, a.y}, {z.x, z.y}, {a.x, z.y}};
    Color c = r.color;
    if (Material* mat = r.sharedMaterial()) {
        c = {c.r * mat->color.r, c.g * mat->color.g, c.b * mat->color.b, c.a * mat->color.a};
        b.SetOverrideWhite(mat->GetFloat("_OverrideWhite"));
    } else {
        b.SetOverrideWhite(0);
    }
    b.Quad(p, uv, c);
}

// The sprite's quad on its node, as SpriteQuad places it.
void MaskQuad(QuadBatch& b, SpriteMask& m, Sprite& s) {
    Texture* t = s.texture.get();
    b.SetTexture(t ? GlDevice::TextureName(*t) : GlDevice::WhiteTexture());
    // The batch keeps the last white override, so it is set explicitly rather than inherited.
    b.SetOverrideWhite(0);
    float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100;
    Vec2 size{s.rect.width / ppu, s.rect.height / ppu};
    Vec2 lo = -s.pivot * size, hi = lo + size;
    const Mat4& w = m.transform().localToWorld();
    Vec3 p[4] = {Vec3(w * Vec4(lo.x, lo.y, 0, 1)), Vec3(w * Vec4(hi.x, lo.y, 0, 1)), Vec3(w * Vec4(hi.x, hi.y, 0, 1)),
                 Vec3(w * Vec4(lo.x, hi.y, 0, 1))};
    Vec2 a = s.uvMin(), z = s.uvMax();
    Vec2 uv[4] = {{a.x, a.y}, {z.x, a.y}, {z.x, z.y}, {a.x, z.y}};
    b.Quad(p, uv, Color::White());
}

// Stencil of a masked sprite: masks raise the stencil where they cover, so inside is "1 <= stencil"
// and outside "1 > stencil" (overlapping masks count more than once).
StencilState MaskedStencil(SpriteMaskInteraction i) {
    // Both masked cases keep the stencil value, so drawing one sprite can't change what the next
    // one is tested against.
    if (i == SpriteMaskInteraction::VisibleInsideMask) return {true, 4 /*lessEqual*/, 1, StencilState::Keep, true};
    if (i == SpriteMaskInteraction::VisibleOutsideMask) return {true, 5 /*greater*/, 1, StencilState::Keep, true};
    return {};
}
}  // namespace

void RenderSystem::AddCameraPass(int order, Pass p) { Insert(CameraPasses(), order, std::move(p)); }
void RenderSystem::AddScreenPass(int order, Pass p) { Insert(ScreenPasses(), order, std::move(p)); }
void RenderSystem::AddCameraPrePass(int order, Pass p) { Insert(CameraPrePasses(), order, std::move(p)); }

RenderSystem::RenderSystem(Engine& e) : engine_(e) { g_current = this; }
RenderSystem::~RenderSystem() {
    // If a newer system has taken over as current, destroying this one must leave that pointer
    // alone.
    if (g_current == this) g_current = nullptr;
}
RenderSystem* RenderSystem::Current() { return g_current; }

void RenderSystem::RunPhase(Phase p) {
    if (p != Phase::Render) return;
    // drew_ tells whether this phase produced a frame: it is false when the filter declines, in
    // which case RenderFrame isn't called, or when RenderFrame can't draw.
    drew_ = (!drawFilter || drawFilter()) && RenderFrame();
}

bool RenderSystem::RenderFrame() {
    if (!GlDevice::Available() || GlDevice::suspended()) return false;
    stats_ = {};
    GlDevice::EnsureScreen(engine_.screenWidth(), engine_.screenHeight());
    if (!GlDevice::BindTarget(nullptr)) return false;
    // glClear obeys the scissor box and the write masks, so these are reset first; a mask left off
    // by earlier drawing would keep old contents in that buffer.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(0xff);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    std::vector<Camera*> cams;
    for (Camera* c : engine_.FindAllOfType<Camera>())
        if (c->enabled()) cams.push_back(c);
    // Lower depth draws first, so higher cameras land on top; the stable sort keeps cameras of
    // equal depth in the order they were found.
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    for (Camera* c : cams) RenderCamera(*c);

    // The last camera may have drawn into a texture, so the screen is bound again. The projection
    // maps one unit to one pixel, with the origin at the bottom left.
    if (GlDevice::BindTarget(nullptr)) {
        Mat4 ortho =
            glm::ortho(0.0f, static_cast<float>(GlDevice::screenWidth()), 0.0f, static_cast<float>(GlDevice::screenHeight()), -1.0f, 1.0f);
        glDisable(GL_DEPTH_TEST);
        // Screen passes receive a null camera, so a pass registered here must not rely on one.
        for (auto& p : ScreenPasses()) p.pass(*this, nullptr, ortho);
    }
    // Unbinding the vertex array keeps later buffer binds from altering the one used last.
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, GlDevice::screenFramebuffer());
    return true;
}

void RenderSystem::RenderCamera(Camera& cam) {
    RenderTexture* rt = cam.targetTexture.get();
    // A target that can't be bound skips the camera, and it isn't counted in the stats.
    if (!GlDevice::BindTarget(rt)) return;
    ++stats_.cameras;
    Color bg = cam.backgroundColor;
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(bg.r, bg.g, bg.b, bg.a);
    // Without clearColor the camera draws over what is already in the target. Depth and stencil
    // are cleared either way, so earlier cameras can't hide its scene or mask its sprites.
    glClear((cam.clearColor ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    const Mat4 view = cam.viewMatrix();
    const Mat4 vp = cam.projectionMatrix() * view;
    if (!CameraPrePasses().empty()) {
        // Pre-passes draw behind the scene: with the depth test and depth writes off, nothing they
        // draw can hide a mesh that comes later.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        for (auto& p : CameraPrePasses()) p.pass(*this, &cam, vp);
        // The passes may leave masks or the stencil test changed, so the state the scene needs is
        // put back.
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_STENCIL_TEST);
    }
    // The layer picks one bit of the culling mask; & 31 keeps the shift in range, so layer 33
    // tests bit 1.
    auto visible = [&](Script& s) { return (cam.cullingMask & (1 << (s.node().layer & 31))) != 0; };

    // With a camera canvas in this camera, what rides on the camera's own node (the coins of a
    // burst) is drawn after the canvas, so it passes in front of the UI while the rest of the
    // scene stays under it.
    bool hasCameraCanvas = false;
    for (Canvas* c : engine_.FindAllOfType<Canvas>())
        if (c->enabled() && c->renderMode == Canvas::RenderMode::ScreenSpaceCamera && c->worldCamera.get() == &cam && !c->drawBehindScene)
            hasCameraCanvas = true;
    auto carried = [&](const Node& n) {
        // The walk starts at the parent, so descendants of the camera node at any depth count, but
        // a renderer on the camera node itself doesn't.
        for (const Node* a = n.parent(); a; a = a->parent())
            if (a == &cam.node()) return true;
        return false;
    };
    std::vector<Item> opaque, transparent, opaqueOverUi, transparentOverUi;
    auto add = [&](Renderer& r, Mesh* mesh, const Mat4& model) {
        Material* mat = r.sharedMaterial();
        Item it{&r, mesh, model, mat};
        Vec3 centre = Vec3(model[3]);
        // View space looks along negative z, so the sign is turned: an origin at z = -5 gets depth
        // 5, and larger means farther. One point stands for the whole object.
        it.depth = -(view * Vec4(centre, 1)).z;
        // Sprites always blend. A mesh blends only if its material says so, and one without a
        // material is opaque.
        bool blend = mesh ? (mat && mat->transparent()) : true;
        const bool overUi = hasCameraCanvas && carried(r.node());
        (blend ? (overUi ? transparentOverUi : transparent) : (overUi ? opaqueOverUi : opaque)).push_back(it);
    };
    for (MeshRenderer* r : engine_.FindAllOfType<MeshRenderer>()) {
        if (!r->enabled() || !visible(*r)) continue;
        MeshFilter* f = r->GetScript<MeshFilter>();
        Mesh* m = f ? f->sharedMesh() : nullptr;
        if (m) add(*r, m, r->transform().localToWorld());
    }
    for (SkinnedMeshRenderer* r : engine_.FindAllOfType<SkinnedMeshRenderer>()) {
        if (!r->enabled() || !visible(*r) || !r->sharedMesh) continue;
        // Skinned vertices are drawn with the identity matrix, so they are already in world space.
        // When Skin gives null, the unskinned mesh is placed by the root bone, or by the
        // renderer's own node if there is none.
        if (Mesh* skinned = r->Skin()) add(*r, skinned, Mat4(1));
        else add(*r, r->sharedMesh.get(), (r->rootBone ? r->rootBone->transform : r->transform()).localToWorld());
    }
    for (SpriteRenderer* r : engine_.FindAllOfType<SpriteRenderer>()) {
        if (!r->enabled() || !visible(*r) || !r->sprite) continue;
        add(*r, nullptr, r->transform().localToWorld());
    }
    // Opaque order doesn't change the picture (depth test): group by shader and material to
    // spare program and texture switches.
    auto byState = [](const Item& a, const Item& b) {
        auto pass = [](const Item& i) { return i.material ? static_cast<int>(i.material->shader().pass) : 0; };
        if (pass(a) != pass(b)) return pass(a) < pass(b);
        // Comparing addresses is enough here, since the aim is to bring equal materials together
        // and not to give them a meaningful order.
        return a.material < b.material;
    };
    auto backToFront = [](const Item& a, const Item& b) {
        // sortingOrder outranks distance: an item of order 1 at depth 10 is drawn after, and so
        // over, one of order 0 at depth 2. Within an order the farthest goes first, as blending
        // needs.
        if (a.renderer->sortingOrder != b.renderer->sortingOrder) return a.renderer->sortingOrder < b.renderer->sortingOrder;
        return a.depth > b.depth;
    };
    std::stable_sort(opaque.begin(), opaque.end(), byState);
    std::stable_sort(transparent.begin(), transparent.end(), backToFront);
    std::stable_sort(opaqueOverUi.begin(), opaqueOverUi.end(), byState);
    std::stable_sort(transparentOverUi.begin(), transparentOverUi.end(), backToFront);

    // Light: the first enabled Light, else a soft default from above and in front.
    Vec3 lightDir = glm::normalize(Vec3(0.3f, -1.0f, 0.6f));
    Vec3 lightColor{0.9f, 0.9f, 0.9f};
    if (Light* l = engine_.FindFirstOfType<Light>(); l && l->enabled()) {
        lightDir = l->direction();
        lightColor = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
    }
    Vec3 ambient{Light::ambient.r, Light::ambient.g, Light::ambient.b};

    // State is set in full here because pre-passes and the previous camera may have left it
    // otherwise.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // left-handed world: front faces wind clockwise on screen
    glDisable(GL_STENCIL_TEST);
    glActiveTexture(GL_TEXTURE0);

    // Names drawMesh bound last, used to skip repeated binds; 0 means unknown and forces a bind.
    unsigned program = 0, texture = 0;
    bool inBatch = false;
    // Closes an open sprite batch before a mesh is drawn. The batch bound its own program and
    // texture and turned culling off, so the remembered names are dropped and culling comes back.
    auto endBatch = [&] {
        if (!inBatch) return;
        batch_.End();
        inBatch = false;
        program = 0;
        texture = 0;
        glEnable(GL_CULL_FACE);
    };
    auto drawMesh = [&](const Item& it, bool blend) {
        Material& mat = it.material ? *it.material : DefaultMaterial(Shader::Standard());
        // The Quads program is fed by QuadBatch with its own vertex layout, so a mesh whose
        // material asks for it is drawn with Unlit instead.
        ShaderPass pass = mat.shader().pass == ShaderPass::Quads ? ShaderPass::Unlit : mat.shader().pass;
        const GlProgram& p = GlDevice::Program(pass);
        if (p.id != program) {
            glUseProgram(p.id);
            program = p.id;
            ++stats_.stateChanges;
            // Uniforms belong to the program, and the light is the same for the whole camera, so
            // they are sent once per program switch and not per mesh.
            glUniform3fv(p.uLightDir, 1, glm::value_ptr(lightDir));
            glUniform3fv(p.uLightColor, 1, glm::value_ptr(lightColor));
            glUniform3fv(p.uAmbient, 1, glm::value_ptr(ambient));
        }
        unsigned tex = TextureFor(mat);
        if (tex != texture) {
            glBindTexture(GL_TEXTURE_2D, tex);
            texture = tex;
            ++stats_.stateChanges;
        }
        Mat4 mvp = vp * it.model;
        // The inverse transpose keeps normals perpendicular to the surface under uneven scale: a
        // scale of (2, 1, 1) multiplies a normal's x by 0.5, not 2.
        glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
        glUniformMatrix4fv(p.uMvp, 1, GL_FALSE, glm::value_ptr(mvp));
        glUniformMatrix3fv(p.uNormalMat, 1, GL_FALSE, glm::value_ptr(nm));
        Vec4 col = mat.color.vec();
        glUniform4fv(p.uColor, 1, glm::value_ptr(col));
        glUniform1f(p.uOverrideWhite, mat.GetFloat("_OverrideWhite"));
        int count = GlDevice::BindMesh(*it.mesh);
        // A mesh without indices makes no draw call, though it still counts in stats_.meshes.
        if (count > 0) {
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
            ++stats_.drawCalls;
        }
        ++stats_.meshes;
        (void)blend;
    };

    // The sprite masks shape only the scene's own pass; what rides over the UI is drawn unmasked.
    auto drawLists = [&](const std::vector<Item>& opaqueItems, const std::vector<Item>& transparentItems, bool withSpriteMasks) {
        // Opaque items need depth writes on, which the list doesn't set itself; RenderCamera's
        // start and the end of drawLists provide them.
        glDisable(GL_BLEND);
        for (const Item& it : opaqueItems) drawMesh(it, false);

        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended items are tested against the opaque depth but don't write their own, so one
        // can't block another seen through it.
        glDepthMask(GL_FALSE);
        // Sprite masks mark the stencil before any sprite is drawn (the camera cleared it).
        bool anyMasked = false;
        // Masks cost a batch of their own, so they are drawn only if at least one sprite in the
        // list reacts to them.
        if (withSpriteMasks)
            for (const Item& it : transparentItems)
                if (!it.mesh && static_cast<SpriteRenderer*>(it.renderer)->maskInteraction != SpriteMaskInteraction::None) anyMasked = true;
        if (anyMasked) {
            batch_.Begin(vp, &stats_, false);
            glDisable(GL_CULL_FACE);
            // The depth test also applies to masks: where an opaque mesh lies in front, the
            // stencil isn't raised.
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            // Each mask adds 1 wherever it passes and writes no colour. Two overlapping masks
            // leave 2, which still satisfies the inside test 1 <= 2.
            batch_.SetStencil({true, 8 /*always*/, 0, StencilState::Incr, false});
            for (SpriteMask* m : engine_.FindAllOfType<SpriteMask>())
                if (m->enabled() && visible(*m) && m->sprite) MaskQuad(batch_, *m, *m->sprite);
            // Changing the stencil setting flushes the mask quads with the increment still active,
            // then switches colour writes on again.
            batch_.SetStencil({});
            batch_.End();
            glEnable(GL_CULL_FACE);
        }
        for (const Item& it : transparentItems) {
            if (it.mesh) {
                // A mesh between two sprites splits the batch; otherwise the waiting sprites would
                // be drawn after the mesh and the back-to-front order would be lost.
                endBatch();
                glEnable(GL_BLEND);
                glDepthMask(GL_FALSE);
                drawMesh(it, true);
                continue;
            }
            if (!inBatch) {
                batch_.Begin(vp, &stats_, false);
                // Begin doesn't touch depth state, so the test is switched on here to keep sprites
                // behind nearer meshes.
                glEnable(GL_DEPTH_TEST);
                glDepthMask(GL_FALSE);
                inBatch = true;
            }
            auto* sr = static_cast<SpriteRenderer*>(it.renderer);
            // Unmasked sprites get the default state, which turns the test off between masked
            // ones. Neighbours with the same setting stay in one batch.
            if (anyMasked) batch_.SetStencil(MaskedStencil(sr->maskInteraction));
            SpriteQuad(batch_, *sr, *sr->sprite);
            ++stats_.meshes;
        }
        endBatch();
        // Depth writes must be on again for the opaque items of a second drawLists call.
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
    };
    drawLists(opaque, transparent, true);

    // Registered passes run over the finished scene, before the items that ride over the UI.
    for (auto& p : CameraPasses()) p.pass(*this, &cam, vp);
    if (!opaqueOverUi.empty() || !transparentOverUi.empty()) {
        // The passes may have changed any of this state and bound other programs and textures, so
        // it is set again and the remembered names are cleared. Depth isn't cleared, so these
        // items can still be hidden by nearer scene meshes.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        program = 0;
        texture = 0;
        drawLists(opaqueOverUi, transparentOverUi, false);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

}  // namespace engine
