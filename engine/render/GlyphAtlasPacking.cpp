// The atlas itself, the same in both builds: shelves packed left to right, bottom to top, a
// fresh atlas when it is full. Each build's GlyphAtlas file rasterises with its own font library
// and hands the coverage over here.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/GlyphAtlas.h"

namespace engine {

GlyphAtlas& GlyphAtlas::Shared() {
    static GlyphAtlas* atlas = new GlyphAtlas;  // never destroyed: the font library may be shut down first
    return *atlas;
}

void GlyphAtlas::StartTexture() {
    texture_ = std::make_unique<Texture>(kSize, kSize, TextureFormat::Alpha8, false);
    texture_->SetName("GlyphAtlas");
    // Coverage only (drawn as white with that alpha), starting empty; one opaque texel for solid
    // quads drawn from the same texture.
    texture_->mutableData()[0] = 255;
    texture_->Apply();
}

bool GlyphAtlas::FitsEmpty(int w, int h) { return w >= 0 && h >= 0 && w + 2 <= kSize && h + 2 <= kSize; }

bool GlyphAtlas::Fits(int w, int h, int size) {
    if (FitsEmpty(w, h)) return true;
    // Even an empty atlas cannot hold it: the glyph is skipped (its advance still spaces the
    // text), with one warning for the whole run.
    if (!oversizeWarned_)
        Log::WarningF("text: a glyph of {}x{} pixels (font size {}) does not fit the {}-pixel glyph atlas; glyphs that large are not drawn", w, h,
                      size, kSize);
    oversizeWarned_ = true;
    ++skippedCount_;
    return false;
}

bool GlyphAtlas::Pack(int w, int h, int& x, int& y) {
    if (!FitsEmpty(w, h)) return false;
    if (shelfX_ + w + 1 > kSize) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 1;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > kSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

void GlyphAtlas::Store(int w, int h, const uint8_t* rows, size_t pitch, size_t step, Glyph& g) {
    int x = 0, y = 0;
    if (!Pack(w, h, x, y)) {
        // Full: start a fresh atlas; glyphs asked for later are packed again.
        glyphs_.clear();
        shelfX_ = shelfY_ = 1;
        shelfH_ = 0;
        ++epoch_;
        auto& d = texture_->mutableData();
        std::fill(d.begin() + 1, d.end(), uint8_t{0});
        Pack(w, h, x, y);
    }
    auto& d = texture_->mutableData();
    for (int row = 0; row < h; ++row) {
        const uint8_t* src = rows + static_cast<size_t>(row) * pitch;
        uint8_t* dst = &d[static_cast<size_t>(y + (h - 1 - row)) * kSize + static_cast<size_t>(x)];
        for (int col = 0; col < w; ++col) dst[col] = src[static_cast<size_t>(col) * step];
    }
    g.x = x;
    g.y = y;
    g.w = w;
    g.h = h;
    g.valid = true;
    texture_->Apply();
    ++rasterised_;
}

}  // namespace engine
