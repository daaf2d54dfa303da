/*
 * Turns characters into rectangles of one shared coverage texture and remembers where each one
 * landed. Get looks in the glyph map first; on a miss it opens the font, renders the glyph with
 * SDL_ttf, finds room with Pack and copies the alpha bytes into the texture's CPU data. GlDevice
 * uploads that data when the texture name is next asked for. When the texture is full, the map,
 * the shelves and the pixels are reset together and epoch_ goes up, so positions and references
 * obtained earlier must not be used any more.
 */
#include "engine/render/GlyphAtlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/core/Log.h"

namespace engine {

// Owns the SDL_ttf handle and closes it when the entry is destroyed. The handle may be null.
struct GlyphAtlas::Font {
    TTF_Font* font = nullptr;
    ~Font() {
        if (font) TTF_CloseFont(font);
    }
};

GlyphAtlas& GlyphAtlas::Shared() {
    static GlyphAtlas* atlas = new GlyphAtlas;  // never destroyed: SDL_ttf may be shut down first
    return *atlas;
}

GlyphAtlas::GlyphAtlas() : texture_(std::make_unique<Texture>(kSize, kSize, TextureFormat::Alpha8, false)) {
    texture_->SetName("GlyphAtlas");
    // Coverage only (drawn as white with that alpha), starting empty; one opaque texel for solid
    // quads drawn from the same texture.
    texture_->mutableData()[0] = 255;
    texture_->Apply();
    // Another user of SDL_ttf may have started it already, so it is initialised only when needed.
    ttfReady_ = TTF_WasInit() || TTF_Init() == 0;
    if (!ttfReady_) Log::Error(std::string("text: SDL_ttf failed to start: ") + TTF_GetError());
}

GlyphAtlas::Font* GlyphAtlas::Open(const std::string& fileIn, int size) {
    if (!ttfReady_) return nullptr;
    // The empty name is resolved before the key is built, so it shares its entry with the default
    // font's path.
    std::string file = fileIn.empty() ? std::string(TAPSTORY_DEFAULT_FONT) : fileIn;
    auto key = std::make_tuple(file, size);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    auto f = std::make_unique<Font>();
    f->font = TTF_OpenFont(file.c_str(), size);
    if (!f->font) {
        static std::set<std::string> reported;
        // Keyed by file alone, so a missing font asked for in several sizes is logged once.
        if (reported.insert(file).second) Log::Error("text: cannot open the font " + file + ": " + TTF_GetError());
        if (file != TAPSTORY_DEFAULT_FONT) {
            Font* fallback = Open("", size);
            fonts_[key] = nullptr;
            return fallback;
        }
    }
    Font* raw = f->font ? f.get() : nullptr;
    fonts_[key] = std::move(f);
    return raw;
}

GlyphAtlas::Metrics GlyphAtlas::FontMetrics(const std::string& file, int size) {
    Metrics m;
    Font* f = Open(file, std::max(size, 1));
    // Both tests are needed: after the default font has failed to open, its cached entry exists
    // but holds a null handle.
    if (!f || !f->font) return m;
    m.ok = true;
    m.ascent = TTF_FontAscent(f->font);
    m.descent = TTF_FontDescent(f->font);
    m.lineSkip = TTF_FontLineSkip(f->font);
    return m;
}

int GlyphAtlas::Kerning(const std::string& file, int size, uint32_t a, uint32_t b) {
    Font* f = Open(file, std::max(size, 1));
    if (!f || !f->font) return 0;
    return TTF_GetFontKerningSizeGlyphs32(f->font, a, b);
}

// The 2 is a free texel on either side, so the largest glyph is 1022 pixels wide or high.
bool GlyphAtlas::FitsEmpty(int w, int h) { return w >= 0 && h >= 0 && w + 2 <= kSize && h + 2 <= kSize; }

// Fills shelves from left to right, each as high as its tallest glyph, with a free texel between
// neighbours so that filtering doesn't mix them. A 10 x 17 glyph lands at (1, 1), an 8 x 20 one
// next to it at (12, 1), and the next shelf starts at y = 22.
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

const GlyphAtlas::Glyph& GlyphAtlas::Get(const std::string& file, int size, uint32_t cp) {
    size = std::max(size, 1);
    auto key = std::make_tuple(file, size, cp);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    Font* f = Open(file, size);
    if (f && f->font) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        // If this fails, the glyph stays invalid with no advance and is still cached, so it isn't
        // tried again until the atlas restarts.
        if (TTF_GlyphMetrics32(f->font, cp, &minx, &maxx, &miny, &maxy, &adv) == 0) {
            g.advance = adv;
            g.minX = minx;
            SDL_Surface* s = TTF_RenderGlyph32_Blended(f->font, cp, SDL_Color{255, 255, 255, 255});
            if (s) {
                // On little-endian machines this format stores the bytes as R, G, B, A, so the
                // coverage is byte 3 of each pixel.
                SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
                SDL_FreeSurface(s);
                if (rgba && !FitsEmpty(rgba->w, rgba->h)) {
                    // Even an empty atlas cannot hold it: the glyph is skipped (its advance
                    // still spaces the text), with one warning for the whole run.
                    if (!oversizeWarned_)
                        Log::WarningF(
                            "text: a glyph of {}x{} pixels (font size {}) does not fit the {}-pixel glyph atlas; "
                            "glyphs that large are not drawn",
                            rgba->w, rgba->h, size, kSize);
                    oversizeWarned_ = true;
                    ++skippedCount_;
                    SDL_FreeSurface(rgba);
                } else if (rgba) {
                    int x = 0, y = 0;
                    if (!Pack(rgba->w, rgba->h, x, y)) {
                        // Full: start a fresh atlas; glyphs asked for later are packed again.
                        glyphs_.clear();
                        shelfX_ = shelfY_ = 1;
                        shelfH_ = 0;
                        ++epoch_;
                        auto& d = texture_->mutableData();
                        // Starts at the second byte to keep the opaque texel that solid quads
                        // sample.
                        std::fill(d.begin() + 1, d.end(), uint8_t{0});
                        // This can't fail: FitsEmpty has passed and the shelves are empty.
                        Pack(rgba->w, rgba->h, x, y);
                    }
                    auto& d = texture_->mutableData();
                    SDL_LockSurface(rgba);
                    // The rendered surface spans the font's full line height: its top row is the ascent.
                    int ascent = TTF_FontAscent(f->font);
                    for (int row = 0; row < rgba->h; ++row) {
                        const uint8_t* src = static_cast<const uint8_t*>(rgba->pixels) + row * rgba->pitch;
                        // SDL rows run from the top down and the atlas from the bottom up. With h
                        // = 17 and y = 1, row 0 goes to 17 and row 16 to 1.
                        int ty = y + (rgba->h - 1 - row);
                        for (int col = 0; col < rgba->w; ++col)
                            d[static_cast<size_t>(ty) * kSize + static_cast<size_t>(x + col)] = src[col * 4 + 3];
                    }
                    SDL_UnlockSurface(rgba);
                    g.x = x;
                    g.y = y;
                    g.w = rgba->w;
                    g.h = rgba->h;
                    g.minX = 0;  // the surface starts at the pen position
                    g.maxY = ascent;
                    g.valid = true;
                    SDL_FreeSurface(rgba);
                    texture_->Apply();
                    ++rasterised_;
                }
            }
        }
    }
    // Stored after a possible clear, so the new entry survives it. Later insertions don't move map
    // entries, so the reference holds until the atlas restarts.
    return glyphs_[key] = g;
}

}  // namespace engine
