#pragma once
// Draws UI canvases: overlay canvases on the screen after every camera; camera canvases in
// their camera after its meshes but under the meshes riding on that camera's node (the coins of
// a burst); background canvases (drawBehindScene) in their camera right after its clear; each
// in hierarchy order. Images (simple, filled horizontal, vertical and radial), raw images
// (textures or render textures) and text go through one QuadBatch; masks write the stencil buffer (depth = nesting) and their contents test it.
// A material's "_StencilComp" (1..8, 6 = not equal) replaces the default "equal" test against
// the enclosing mask's depth; "_OverrideWhite" whitens; "_BottomLeftColor" and the other
// corner colours tint the corners. Enclosing canvas groups scale each graphic's alpha; graphics
// faded to 0 are skipped (mask graphics still shape their stencil).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/QuadBatch.h"

namespace engine {

class Canvas;
class Graphic;
class Image;
class Text;
class RenderSystem;

class UiRenderer {
public:
    // One canvas into the bound target; screen is the target's size in pixels.
    static void DrawCanvas(RenderSystem& rs, Canvas& canvas, Vec2 screen);

    // The filled part of a unit square as a convex polygon (counter-clockwise), for an Image's
    // fill settings. Empty when nothing is filled.
    static std::vector<Vec2> FillPolygon(int method, int origin, float amount, bool clockwise);

    struct TextQuad {
        Vec2 lo, hi;  // rectangle pixels, origin at the rectangle's bottom-left corner
        Vec2 uvLo, uvHi;
        Color color;
    };
    // Lays a text out inside a w x h pixel rectangle (font size in pixels); cached by the caller.
    static std::vector<TextQuad> LayoutText(const Text& t, float pixelSize, Vec2 rectSize);
    // Texts whose layout is cached (tests: the cache lets go of destroyed texts).
    static size_t CachedTextLayouts();
};

}  // namespace engine
