#pragma once
// Glyphs rasterised by SDL2_ttf once per (font file, pixel size, code point) and packed into
// one coverage texture (Alpha8: drawn as white with that alpha, a quarter of the memory of
// RGBA, on the CPU and on the GPU). Text that repeats glyphs already packed costs no
// rasterisation. Process-wide: fonts and glyphs outlive engines; the texture is rebuilt on the
// GPU of each new context by the usual texture upload.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/render/Texture.h"

namespace engine {

class GlyphAtlas {
public:
    struct Glyph {
        bool valid = false;
        int x = 0, y = 0, w = 0, h = 0;  // atlas pixels, origin bottom-left
        int minX = 0, maxY = 0;          // bitmap offset: left of the pen, top above the baseline
        int advance = 0;
    };
    struct Metrics {
        bool ok = false;
        int ascent = 0, descent = 0, lineSkip = 0;
    };

    static GlyphAtlas& Shared();

    // Empty fontFile: the default font. Logs an error once for a font that can't be opened
    // and uses the default one instead.
    Metrics FontMetrics(const std::string& fontFile, int pixelSize);
    const Glyph& Get(const std::string& fontFile, int pixelSize, uint32_t codepoint);
    int Kerning(const std::string& fontFile, int pixelSize, uint32_t a, uint32_t b);

    Texture& texture() { return *texture_; }
    // Glyphs rasterised since the program started (tests and stats).
    uint64_t rasterisedCount() const { return rasterised_; }
    // When the atlas fills up it starts again empty; layouts built on the old one are stale.
    uint64_t epoch() const { return epoch_; }
    // Glyphs too large for even an empty atlas; they are not drawn.
    uint64_t skippedCount() const { return skippedCount_; }

    static constexpr int kSize = 1024;

private:
    GlyphAtlas();
    struct Font;
    Font* Open(const std::string& file, int size);
    // The empty atlas texture (the constructor, in each build's file, also starts its fonts).
    void StartTexture();
    static bool FitsEmpty(int w, int h);
    // False, with one warning a run, for a glyph even an empty atlas cannot hold.
    bool Fits(int w, int h, int size);
    bool Pack(int w, int h, int& x, int& y);
    // Packs a glyph's coverage (h rows from the top, `pitch` bytes apart, a pixel every `step`
    // bytes) into the atlas, starting it again when full, and fills in g's place.
    void Store(int w, int h, const uint8_t* rows, size_t pitch, size_t step, Glyph& g);

    std::unique_ptr<Texture> texture_;
    std::map<std::tuple<std::string, int>, std::unique_ptr<Font>> fonts_;
    std::map<std::tuple<std::string, int, uint32_t>, Glyph> glyphs_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    uint64_t rasterised_ = 0;
    uint64_t epoch_ = 1;
    uint64_t skippedCount_ = 0;
    bool oversizeWarned_ = false;
    bool ttfReady_ = false;
};

}  // namespace engine
