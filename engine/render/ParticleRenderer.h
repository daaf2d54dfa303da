#pragma once
// Live particles as camera-facing quads: world systems in every camera that sees their layer,
// after its meshes; canvas systems (drawInCanvas) on their canvas after its widgets. One soft
// round texture, one batch per camera.
namespace engine {

class Canvas;
class RenderSystem;

class ParticleRenderer {
public:
    // The particle systems drawn on this canvas, in screen pixels, into the bound target.
    static void DrawCanvasParticles(RenderSystem& rs, Canvas& canvas);
};

}  // namespace engine
