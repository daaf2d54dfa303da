/*
 * Gathers quads and fans in CPU lists and sends them to GL as one indexed draw per run of equal
 * state. Begin resets the GL state and the cached texture, stencil and white values together, so a
 * setter can skip a value that is already in force. A setter that does change something flushes
 * first, because the waiting triangles belong to the old state. The order is Begin, then setters
 * and shapes, then End, and the batch's program, vertex array and buffers must stay bound in
 * between.
 */
#include "engine/render/QuadBatch.h"

#include "engine/render/GlApi.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/GlDevice.h"

namespace engine {

namespace {
GLenum CompareFunc(int c) {
    static const GLenum f[] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    // Numbers outside 1..8 fall back to always, so an unknown setting draws rather than hides.
    return (c >= 1 && c <= 8) ? f[c] : GL_ALWAYS;
}
void ApplyStencil(const StencilState& s) {
    if (!s.enabled) {
        glDisable(GL_STENCIL_TEST);
        // Mask drawing may have switched colour writes off, so leaving the stencil has to switch
        // them on again.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xff);
    glStencilFunc(CompareFunc(s.compare), s.ref, 0xff);
    GLenum pass = s.op == StencilState::Incr ? GL_INCR : s.op == StencilState::Decr ? GL_DECR : GL_KEEP;
    // The count changes only where both the stencil and depth tests pass; GL_INCR and GL_DECR
    // clamp instead of wrapping.
    glStencilOp(GL_KEEP, GL_KEEP, pass);
    GLboolean cw = s.colorWrite ? GL_TRUE : GL_FALSE;
    glColorMask(cw, cw, cw, cw);
}
}  // namespace

QuadBatch::~QuadBatch() {
    // The names are valid only in the device generation that made them; in a later one the same
    // numbers could belong to other objects.
    if (vao_ && GlDevice::Available() && generation_ == GlDevice::generation()) {
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
    }
}

void QuadBatch::Ensure() {
    // After a generation change the old names are simply overwritten, since they mean nothing to
    // the new device.
    if (vao_ && generation_ == GlDevice::generation()) return;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(QuadVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    // Offsets follow QuadVertex: position at byte 0, uv at 12, colour at 20, with a stride of 36.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    generation_ = GlDevice::generation();
}

// Depth test and depth writes are left as they are, so callers that need them must set them
// themselves.
void QuadBatch::Begin(const Mat4& mvp, RenderStats* stats, bool countAsUi) {
    Ensure();
    const GlProgram& p = GlDevice::Program(ShaderPass::Quads);
    glUseProgram(p.id);
    glUniformMatrix4fv(p.uMvp, 1, GL_FALSE, glm::value_ptr(mvp));
    glUniform1f(p.uOverrideWhite, 0);
    whiteLoc_ = p.uOverrideWhite;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up in the target: 0.5 drawn over 0.5 gives
    // 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    texture_ = GlDevice::WhiteTexture();
    glBindTexture(GL_TEXTURE_2D, texture_);
    stencil_ = {};
    ApplyStencil(stencil_);
    white_ = 0;
    stats_ = stats;
    ui_ = countAsUi;
    drawCalls_ = 0;
    begun_ = true;
    verts_.clear();
    idx_.clear();
}

void QuadBatch::SetTexture(unsigned name) {
    if (name == texture_) return;
    Flush();
    texture_ = name;
    glBindTexture(GL_TEXTURE_2D, name);
    if (stats_) ++(ui_ ? stats_->uiStateChanges : stats_->stateChanges);
}

void QuadBatch::SetStencil(const StencilState& s) {
    if (s == stencil_) return;
    Flush();
    stencil_ = s;
    ApplyStencil(s);
    if (stats_) ++(ui_ ? stats_->uiStateChanges : stats_->stateChanges);
}

void QuadBatch::SetOverrideWhite(float v) {
    if (v == white_) return;
    Flush();
    white_ = v;
    glUniform1f(whiteLoc_, v);
    if (stats_) ++(ui_ ? stats_->uiStateChanges : stats_->stateChanges);
}

void QuadBatch::Quad(const Vec3 p[4], const Vec2 uv[4], Color c) {
    uint32_t base = static_cast<uint32_t>(verts_.size());
    for (int i = 0; i < 4; ++i) verts_.push_back({p[i].x, p[i].y, p[i].z, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a});
    // Two triangles share the diagonal from corner 0 to corner 2; with base 4 the indices are 4,
    // 5, 6 and 4, 6, 7.
    idx_.insert(idx_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void QuadBatch::Fan(const QuadVertex* v, int n) {
    if (n < 3) return;
    uint32_t base = static_cast<uint32_t>(verts_.size());
    verts_.insert(verts_.end(), v, v + n);
    // Gives n - 2 triangles: five points make (0,1,2), (0,2,3) and (0,3,4), counted from base.
    for (int i = 1; i + 1 < n; ++i) idx_.insert(idx_.end(), {base, base + static_cast<uint32_t>(i), base + static_cast<uint32_t>(i + 1)});
}

void QuadBatch::Flush() {
    if (!begun_ || idx_.empty()) return;
    // Both uploads replace the whole buffer, which is why the indices of each batch start again
    // from 0.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(QuadVertex)), verts_.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx_.size() * sizeof(uint32_t)), idx_.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(idx_.size()), GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
    if (stats_) {
        ++stats_->drawCalls;
        if (ui_) ++stats_->uiDrawCalls;
    }
    verts_.clear();
    idx_.clear();
}

void QuadBatch::End() {
    Flush();
    // Turns off the stencil test and restores colour writes for whatever draws next; blending
    // stays on and culling off, as Begin set them.
    if (stencil_.enabled) ApplyStencil({});
    begun_ = false;
}

}  // namespace engine
