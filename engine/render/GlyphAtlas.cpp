/*
 * Opens fonts and rasterises glyphs for the atlas with SDL2_ttf. Get answers from glyphs_ when it
 * can; otherwise it gets a font through Open, measures and renders the code point, and passes the
 * coverage to Store, which packs it into the atlas texture. FontMetrics and Kerning use the same
 * font cache but touch no atlas pixels.
 */
#include "engine/render/GlyphAtlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/core/Log.h"

namespace engine {

struct GlyphAtlas::Font {
    TTF_Font* font = nullptr;
    ~Font() {
        if (font) TTF_CloseFont(font);
    }
};

GlyphAtlas::GlyphAtlas() {
    StartTexture();
    ttfReady_ = TTF_WasInit() || TTF_Init() == 0;
    if (!ttfReady_) Log::Error(std::string("text: SDL_ttf failed to start: ") + TTF_GetError());
}

GlyphAtlas::Font* GlyphAtlas::Open(const std::string& fileIn, int size) {
    if (!ttfReady_) return nullptr;
    std::string file = fileIn.empty() ? std::string(TAPSTORY_DEFAULT_FONT) : fileIn;
    auto key = std::make_tuple(file, size);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    auto f = std::make_unique<Font>();
    f->font = TTF_OpenFont(file.c_str(), size);
    if (!f->font) {
        static std::set<std::string> reported;
        if (reported.insert(file).second) Log::Error("text: cannot open the font " + file + ": " + TTF_GetError());
        if (file != TAPSTORY_DEFAULT_FONT) {
            Font* fallback = Open("", size);
            fonts_[key] = nullptr;
            return fallback;
        }
    }
    // A default font that fails to open is kept as a Font with a null handle, so a later lookup
    // returns a non-null pointer; callers therefore test both f and f->font.
    Font* raw = f->font ? f.get() : nullptr;
    fonts_[key] = std::move(f);
    return raw;
}

GlyphAtlas::Metrics GlyphAtlas::FontMetrics(const std::string& file, int size) {
    Metrics m;
    Font* f = Open(file, std::max(size, 1));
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

const GlyphAtlas::Glyph& GlyphAtlas::Get(const std::string& file, int size, uint32_t cp) {
    size = std::max(size, 1);
    auto key = std::make_tuple(file, size, cp);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    Font* f = Open(file, size);
    if (f && f->font) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        if (TTF_GlyphMetrics32(f->font, cp, &minx, &maxx, &miny, &maxy, &adv) == 0) {
            g.advance = adv;
            g.minX = minx;
            SDL_Surface* s = TTF_RenderGlyph32_Blended(f->font, cp, SDL_Color{255, 255, 255, 255});
            if (s) {
                // On a little-endian machine this format lays each pixel out as the bytes R, G, B,
                // A, so the coverage passed to Store starts at byte 3 and repeats every 4 bytes.
                SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
                SDL_FreeSurface(s);
                if (rgba && Fits(rgba->w, rgba->h, size)) {
                    SDL_LockSurface(rgba);
                    Store(rgba->w, rgba->h, static_cast<const uint8_t*>(rgba->pixels) + 3, static_cast<size_t>(rgba->pitch), 4, g);
                    SDL_UnlockSurface(rgba);
                    g.minX = 0;  // the surface starts at the pen position
                    // The rendered surface spans the font's full line height: its top row is the ascent.
                    g.maxY = TTF_FontAscent(f->font);
                }
                if (rgba) SDL_FreeSurface(rgba);
            }
        }
    }
    // Written only after Store, which may clear glyphs_ to restart a full atlas and so invalidates
    // references returned earlier. A failed glyph is cached too, with valid false, so it is not
    // rendered again while its entry lasts.
    return glyphs_[key] = g;
}

}  // namespace engine
