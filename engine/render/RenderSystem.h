#pragma once
// The renderer, step 10 of the frame: each enabled camera in depth order clears its target,
// draws its background canvases, the opaque then the transparent meshes and sprites it sees
// (one directional light and ambient), then the particles and its camera canvases, and over
// those the meshes on nodes under the camera itself when it has a camera canvas; then the
// overlay canvases. With no GL context attached (tests,
// headless runs without pictures) the phase returns at once.
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/System.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/RenderStats.h"

namespace engine {

class Engine;
class Camera;

class RenderSystem : public System {
public:
    explicit RenderSystem(Engine& e);
    ~RenderSystem() override;
    // The current engine's renderer; null when no engine runs.
    static RenderSystem* Current();

    void RunPhase(Phase p) override;
    // Draws the frame now (the Render phase calls this); false when there is no context.
    bool RenderFrame();
    // Asked in the render step whether to draw this frame at all (a window at rest answers no,
    // and its last picture stays); unset: every frame is drawn.
    std::function<bool()> drawFilter;
    // Whether the last render step drew a picture.
    bool drewLastFrame() const { return drew_; }

    const RenderStats& stats() const { return stats_; }
    RenderStats& mutableStats() { return stats_; }
    QuadBatch& batch() { return batch_; }
    Engine& engine() { return engine_; }

    // Extra drawing in a camera after its meshes (particles), and on the screen after every
    // camera (the UI overlay, the frame-time overlay). Each gets the camera (null for the
    // screen passes) and its view-projection matrix.
    using Pass = std::function<void(RenderSystem&, Camera*, const Mat4& viewProjection)>;
    static void AddCameraPass(int order, Pass p);
    static void AddScreenPass(int order, Pass p);
    // Drawing in a camera right after its clear, before its meshes (background canvases).
    static void AddCameraPrePass(int order, Pass p);

private:
    void RenderCamera(Camera& cam);
    Engine& engine_;
    RenderStats stats_;
    QuadBatch batch_;
    bool drew_ = false;
};

}  // namespace engine
