/*
 * Draws a panel in the window's bottom left corner with the recent frame times as bars, a summary
 * line and one row per registered status source. Add feeds the time history; SetStatusLine edits a
 * list shared by all overlays, which Draw queries through StatusLines. Draw first collects the
 * text, then rasterises its glyphs, then uploads the atlas, and only then emits quads, so that
 * box, bars and text go out in one batch with one texture.
 */
#include "engine/render/FrameTimeOverlay.h"

#include "engine/render/GlApi.h"

#include <algorithm>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/GlDevice.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/RenderSystem.h"

namespace engine {
namespace {
std::vector<std::pair<std::string, std::function<std::string()>>>& Sources() {
    // Created on first use, so a source can be registered from another file's static initialiser
    // whatever the initialisation order.
    static std::vector<std::pair<std::string, std::function<std::string()>>> sources;
    return sources;
}
}  // namespace

void FrameTimeOverlay::SetStatusLine(const std::string& name, std::function<std::string()> source) {
    auto& list = Sources();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->first == name) {
            // Replacing a source keeps its row; erasing one moves the later rows up. The return
            // right after the erase matters, because the iterator is no longer valid.
            if (source) it->second = std::move(source);
            else list.erase(it);
            return;
        }
    if (source) list.emplace_back(name, std::move(source));
}

std::vector<std::string> FrameTimeOverlay::StatusLines() {
    std::vector<std::string> out;
    for (auto& [name, fn] : Sources()) out.push_back(fn());
    return out;
}

void FrameTimeOverlay::Add(double ms) {
    times_.push_back(ms);
    while (times_.size() > 120) times_.pop_front();
}

void FrameTimeOverlay::Draw(int w, int h) {
    if (!visible || !GlDevice::Available() || w <= 0 || h <= 0) return;
    glDisable(GL_DEPTH_TEST);
    // One unit is one pixel with the origin at the bottom left, so the coordinates below are plain
    // window pixels.
    batch_.Begin(glm::ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -1.0f, 1.0f), nullptr, false);
    GlyphAtlas& atlas = GlyphAtlas::Shared();
    Texture& tex = atlas.texture();
    const RenderStats* s = RenderSystem::Current() ? &RenderSystem::Current()->stats() : nullptr;
    double sum = 0;
    for (double t : times_) sum += t;
    std::string line = fmt::format("{:.1f} ms  draws {}  ui {}/{}", times_.empty() ? 0.0 : sum / static_cast<double>(times_.size()),
                                   s ? s->drawCalls : 0, s ? s->uiDrawCalls : 0, s ? s->uiStateChanges : 0);
    // Asked once per draw: the same strings are rasterised, measured and drawn, even if a source
    // would answer differently the next time.
    const std::vector<std::string> status = StatusLines();
    const int px = 14;
    const float lineHeight = 18;
    // Rasterise first, so the atlas is uploaded once with every glyph of the lines in it.
    for (char ch : line) atlas.Get("", px, static_cast<unsigned char>(ch));
    for (auto& l : status)
        for (char ch : l) atlas.Get("", px, static_cast<unsigned char>(ch));
    batch_.SetTexture(GlDevice::TextureName(tex));
    // Texel (0, 0) of the atlas is opaque white: solid quads share the text's texture.
    const Vec2 solid[4] = {{0.5f / GlyphAtlas::kSize, 0.5f / GlyphAtlas::kSize},
                           {0.5f / GlyphAtlas::kSize, 0.5f / GlyphAtlas::kSize},
                           {0.5f / GlyphAtlas::kSize, 0.5f / GlyphAtlas::kSize},
                           {0.5f / GlyphAtlas::kSize, 0.5f / GlyphAtlas::kSize}};
    auto rect = [&](float x, float y, float rw, float rh, Color c) {
        Vec3 p[4] = {{x, y, 0}, {x + rw, y, 0}, {x + rw, y + rh, 0}, {x, y + rh, 0}};
        batch_.Quad(p, solid, c);
    };
    const float scale = 2;  // pixels per millisecond
    const float extra = lineHeight * static_cast<float>(status.size());
    // The bottom left corner: the game keeps its buttons (settings, money, bonuses) along the top.
    const float top = 90 + extra;
    float boxWidth = 250;
    for (auto& l : status) {
        float wl = 10;
        for (char ch : l) wl += static_cast<float>(atlas.Get("", px, static_cast<unsigned char>(ch)).advance);
        boxWidth = std::max(boxWidth, wl);
    }
    rect(0, top - 90 - extra, boxWidth, 90 + extra, {0, 0, 0, 0.6f});
    for (size_t i = 0; i < times_.size(); ++i) {
        float ms = static_cast<float>(times_[i]);
        Color c = ms > 17 ? Color(1, 0.3f, 0.2f, 1) : Color(0.3f, 1, 0.4f, 1);
        // A 20 ms frame gives a bar 40 pixels high; from 30 ms on the height stays at 60, which
        // keeps the bars below the summary text.
        rect(5 + static_cast<float>(i) * 2, top - 85, 1.5f, std::min(ms * scale, 60.0f), c);
    }
    // The 16.7 ms mark lies 33.4 pixels above the bars' base; 240 is the width of 120 bars at 2
    // pixels each.
    rect(5, top - 85 + 16.7f * scale, 240, 1, {1, 1, 1, 0.7f});
    const float inv = 1.0f / GlyphAtlas::kSize;
    auto text = [&](const std::string& str, float baseline) {
        float x = 5;
        for (char ch : str) {
            const GlyphAtlas::Glyph& g = atlas.Get("", px, static_cast<unsigned char>(ch));
            if (g.valid && ch != ' ') {
                // The glyph's bottom edge: with maxY 10 and h 13 it lies 3 pixels below the
                // baseline, as for a descender.
                float y0 = baseline + static_cast<float>(g.maxY - g.h);
                Vec3 p[4] = {{x, y0, 0},
                             {x + static_cast<float>(g.w), y0, 0},
                             {x + static_cast<float>(g.w), y0 + static_cast<float>(g.h), 0},
                             {x, y0 + static_cast<float>(g.h), 0}};
                Vec2 uv[4] = {{static_cast<float>(g.x) * inv, static_cast<float>(g.y) * inv},
                              {static_cast<float>(g.x + g.w) * inv, static_cast<float>(g.y) * inv},
                              {static_cast<float>(g.x + g.w) * inv, static_cast<float>(g.y + g.h) * inv},
                              {static_cast<float>(g.x) * inv, static_cast<float>(g.y + g.h) * inv}};
                batch_.Quad(p, uv, Color::White());
            }
            // Spaces and glyphs that are not valid draw nothing but still move the pen.
            x += static_cast<float>(g.advance);
        }
    };
    text(line, top - 20);
    // Rows run downwards in registration order: with two of them the baselines are at 22 and 4.
    for (size_t i = 0; i < status.size(); ++i) text(status[i], top - 90 - lineHeight * static_cast<float>(i + 1) + 4);
    batch_.End();
}

}  // namespace engine
