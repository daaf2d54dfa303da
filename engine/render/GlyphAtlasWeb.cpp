// The glyph atlas of the web build: the same atlas, packing and layout metrics, with glyphs
// rasterised by stb_truetype (a header-only library) instead of SDL2_ttf, which the browser
// build does not have. Sizes follow SDL2_ttf's: the pixel size is the em size, a glyph's bitmap
// spans the font's line from ascent to descent and starts at the pen position.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/GlyphAtlas.h"

namespace engine {

struct GlyphAtlas::Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 0;
    int ascent = 0, descent = 0, lineSkip = 0;
};

GlyphAtlas::GlyphAtlas() {
    StartTexture();
    ttfReady_ = true;
}

GlyphAtlas::Font* GlyphAtlas::Open(const std::string& fileIn, int size) {
    std::string file = fileIn.empty() ? std::string(TAPSTORY_DEFAULT_FONT) : fileIn;
    auto key = std::make_tuple(file, size);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    auto f = std::make_unique<Font>();
    std::ifstream in(file, std::ios::binary);
    f->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    bool ok = !f->data.empty() && stbtt_InitFont(&f->info, f->data.data(), stbtt_GetFontOffsetForIndex(f->data.data(), 0)) != 0;
    if (!ok) {
        static std::set<std::string> reported;
        if (reported.insert(file).second) Log::Error("text: cannot open the font " + file);
        fonts_[key] = nullptr;
        return file != TAPSTORY_DEFAULT_FONT ? Open("", size) : nullptr;
    }
    f->scale = stbtt_ScaleForMappingEmToPixels(&f->info, static_cast<float>(size));
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&f->info, &asc, &desc, &gap);
    f->ascent = static_cast<int>(std::ceil(static_cast<float>(asc) * f->scale));
    f->descent = static_cast<int>(std::ceil(static_cast<float>(desc) * f->scale));
    f->lineSkip = static_cast<int>(std::ceil(static_cast<float>(asc - desc + gap) * f->scale));
    Font* raw = f.get();
    fonts_[key] = std::move(f);
    return raw;
}

GlyphAtlas::Metrics GlyphAtlas::FontMetrics(const std::string& file, int size) {
    Metrics m;
    Font* f = Open(file, std::max(size, 1));
    if (!f) return m;
    m.ok = true;
    m.ascent = f->ascent;
    m.descent = f->descent;
    m.lineSkip = f->lineSkip;
    return m;
}

int GlyphAtlas::Kerning(const std::string& file, int size, uint32_t a, uint32_t b) {
    Font* f = Open(file, std::max(size, 1));
    if (!f) return 0;
    return static_cast<int>(
        std::lround(static_cast<float>(stbtt_GetCodepointKernAdvance(&f->info, static_cast<int>(a), static_cast<int>(b))) * f->scale));
}

const GlyphAtlas::Glyph& GlyphAtlas::Get(const std::string& file, int size, uint32_t cp) {
    size = std::max(size, 1);
    auto key = std::make_tuple(file, size, cp);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    Font* f = Open(file, size);
    const int index = f ? stbtt_FindGlyphIndex(&f->info, static_cast<int>(cp)) : 0;
    if (f && (index != 0 || cp == 0)) {
        int adv = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphHMetrics(&f->info, index, &adv, &lsb);
        stbtt_GetGlyphBitmapBox(&f->info, index, f->scale, f->scale, &x0, &y0, &x1, &y1);
        g.advance = static_cast<int>(std::lround(static_cast<float>(adv) * f->scale));
        g.minX = 0;
        // The line's box, as the desktop's rendered glyph: from the pen to the wider of the advance
        // and the ink, from the ascent down to the descent.
        const int left = std::min(0, x0);
        const int w = std::max(g.advance, x1) - left, h = f->ascent - f->descent;
        if (w > 0 && h > 0 && Fits(w, h, size)) {
            std::vector<unsigned char> box(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
            const int bw = x1 - x0, bh = y1 - y0;
            if (bw > 0 && bh > 0) {
                std::vector<unsigned char> ink(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0);
                stbtt_MakeGlyphBitmap(&f->info, ink.data(), bw, bh, bw, f->scale, f->scale, index);
                for (int row = 0; row < bh; ++row) {
                    const int by = f->ascent + y0 + row;
                    if (by < 0 || by >= h) continue;
                    for (int col = 0; col < bw; ++col) {
                        const int bx = x0 - left + col;
                        if (bx >= 0 && bx < w) box[static_cast<size_t>(by) * w + bx] = ink[static_cast<size_t>(row) * bw + col];
                    }
                }
            }
            Store(w, h, box.data(), static_cast<size_t>(w), 1, g);
            g.maxY = f->ascent;
        }
    }
    return glyphs_[key] = g;
}

}  // namespace engine
