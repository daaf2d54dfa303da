#pragma once
// What the last rendered frame cost, for the overlay, benchmarks and tests.
namespace engine {

struct RenderStats {
    int cameras = 0;
    int meshes = 0;        // mesh and sprite renderers drawn
    int drawCalls = 0;     // every draw call of the frame
    int stateChanges = 0;  // program, texture, blend or stencil switches
    int particles = 0;
    int uiElements = 0;   // widgets drawn
    int uiDrawCalls = 0;  // batches of the UI pass
    int uiStateChanges = 0;
    int glyphsRasterised = 0;  // new glyphs put in the atlas this frame
    int textLayouts = 0;       // texts laid out again this frame (changed or new)
};

}  // namespace engine
