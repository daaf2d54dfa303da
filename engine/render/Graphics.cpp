#include "engine/render/Graphics.h"

#include "engine/render/GlApi.h"

#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/GlDevice.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
QuadBatch& BlitBatch() {
    static QuadBatch* b = new QuadBatch;  // lives to the end of the program; GL may be gone by then
    return *b;
}

void GpuCopy(unsigned texture, RenderTexture* dest) {
    if (!GlDevice::BindTarget(dest)) return;
    // The quad shader drops fully transparent texels: start from clear so they copy as clear
    // instead of leaving what the destination held before.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    QuadBatch& b = BlitBatch();
    b.Begin(glm::ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f), nullptr, false);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    b.SetTexture(texture);
    Vec3 p[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    b.Quad(p, uv, Color::White());
    b.End();
    glBindFramebuffer(GL_FRAMEBUFFER, GlDevice::screenFramebuffer());
}

// Nearest-pixel scale of RGBA8 or RGB8 rows into the destination's CPU copy.
void CpuCopy(const uint8_t* src, int sw, int sh, int bpp, RenderTexture& dest) {
    dest.cpuPixels.assign(static_cast<size_t>(dest.width) * static_cast<size_t>(dest.height) * 4, 255);
    if (sw <= 0 || sh <= 0 || !src) return;
    for (int y = 0; y < dest.height; ++y)
        for (int x = 0; x < dest.width; ++x) {
            int sx = std::min(sw - 1, x * sw / dest.width), sy = std::min(sh - 1, y * sh / dest.height);
            const uint8_t* s =
                src + (static_cast<size_t>(sy) * static_cast<size_t>(sw) + static_cast<size_t>(sx)) * static_cast<size_t>(bpp);
            uint8_t* d = &dest.cpuPixels[(static_cast<size_t>(y) * static_cast<size_t>(dest.width) + static_cast<size_t>(x)) * 4];
            if (bpp == 1) d[3] = s[0];  // coverage: white with that alpha
            else std::memcpy(d, s, static_cast<size_t>(std::min(bpp, 4)));
        }
}
}  // namespace

void Graphics::Blit(Texture* source, RenderTexture* dest) {
    if (!source || !dest) return;
    if (GlDevice::Available()) {
        GpuCopy(GlDevice::TextureName(*source), dest);
        return;
    }
    CpuCopy(source->data().empty() ? nullptr : source->data().data(), source->width(), source->height(), source->bytesPerPixel(), *dest);
}

void Graphics::Blit(RenderTexture* source, RenderTexture* dest) {
    if (!source || !dest || source == dest) return;
    if (GlDevice::Available()) {
        GpuCopy(GlDevice::RenderTextureColor(*source), dest);
        return;
    }
    if (source->cpuPixels.empty()) source->ClearCpu(Color::Clear());
    CpuCopy(source->cpuPixels.data(), source->width, source->height, 4, *dest);
}

}  // namespace engine
