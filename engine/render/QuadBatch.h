#pragma once
// Collects textured, coloured triangles and draws them in as few calls as the state allows:
// a new texture, stencil setting or white override ends a batch. Used for the UI, sprites
// text, particles and the overlay.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderStats.h"

namespace engine {

struct QuadVertex {
    float x, y, z, u, v, r, g, b, a;
};

// Stencil use of the UI masks: compare the buffer with ref (GL-style function numbers
// 1..8: never, less, equal, lessEqual, greater, notEqual, greaterEqual, always), then
// keep, increment or decrement where drawn.
struct StencilState {
    bool enabled = false;
    int compare = 8;
    int ref = 0;
    enum Op { Keep, Incr, Decr } op = Keep;
    bool colorWrite = true;
    bool operator==(const StencilState&) const = default;
};

class QuadBatch {
public:
    ~QuadBatch();
    void Begin(const Mat4& mvp, RenderStats* stats, bool countAsUi);
    void SetTexture(unsigned name);
    void SetStencil(const StencilState& s);
    void SetOverrideWhite(float v);
    // Corners counter-clockwise from the bottom-left; uv likewise.
    void Quad(const Vec3 p[4], const Vec2 uv[4], Color c);
    // A fan around v[0] (convex polygons, radial fills).
    void Fan(const QuadVertex* v, int n);
    void Flush();
    void End();

    // Number of the draw calls made since Begin.
    int drawCalls() const { return drawCalls_; }

private:
    void Ensure();
    std::vector<QuadVertex> verts_;
    std::vector<uint32_t> idx_;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    uint64_t generation_ = 0;
    unsigned texture_ = 0;
    StencilState stencil_;
    float white_ = 0;
    bool begun_ = false, applied_ = false;
    RenderStats* stats_ = nullptr;
    bool ui_ = false;
    int drawCalls_ = 0;
    int whiteLoc_ = -1;
};

}  // namespace engine
