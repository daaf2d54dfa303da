/*
 * Each frame, camera and screen passes registered at static initialisation pick the canvases that
 * belong to them, sort them by sortingOrder and hand them to DrawCanvas. That walks a canvas's
 * graphics in order, turns them into textured polygons or glyph quads in the shared QuadBatch, and
 * nests masks by raising and lowering the stencil buffer. Shapes are built in a unit square and
 * mapped onto the graphic's screen corners, so rotation and scale need no special cases. Text is
 * laid out in pixels first and cached per text instance until one of its inputs changes. The cache
 * is shared by the passes and emptied on engine reset.
 */
#include "engine/render/UiRenderer.h"

#include "engine/render/GlApi.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/ResetRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/GlDevice.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;

// ---- text layouts, kept while the text and its box stay the same ----
struct LayoutKey {
    // These are the inputs LayoutText depends on. If it starts to read another property of the
    // text, that property must be added here, or a change to it would keep showing the old quads.
    std::string text, font;
    int pixelSize, alignment;
    bool wrap, rich;
    float lineSpacing;
    Vec2 box;
    // DrawGraphic fills this with white: the tint is multiplied in at draw time, so a colour fade
    // costs no new layout.
    Color color;
    // The cached quads hold atlas uv coordinates, so a different epoch makes them stale.
    uint64_t atlasEpoch;
    // Compares field by field, floats exactly, so even a tiny change of the box triggers a new
    // layout.
    bool operator==(const LayoutKey&) const = default;
};
// The owner reference tells whether the text still exists; both the sweep and the draw code test
// it before trusting an entry.
struct CachedLayout {
    Ref<Text> owner;
    LayoutKey key;
    std::vector<UiRenderer::TextQuad> quads;
};
std::map<uint64_t, CachedLayout>& Layouts() {
    static std::map<uint64_t, CachedLayout> m;
    return m;
}
// Layouts of destroyed texts are dropped whenever the cache has doubled since the last sweep,
// so levels that come and go do not leave their texts' glyph quads behind for the whole run.
size_t g_sweepAt = 64;
// Run before a new entry is inserted. With 64 entries of which 40 are alive, the sweep leaves 40
// and the next one waits for 80; the floor of 64 keeps small caches from being scanned for each
// new text.
void SweepLayouts() {
    auto& m = Layouts();
    if (m.size() < g_sweepAt) return;
    std::erase_if(m, [](const auto& e) { return !e.second.owner; });
    g_sweepAt = std::max<size_t>(64, m.size() * 2);
}

// The pixel position of (u, v) in the rectangle given by its screen corners (BL, TL, TR, BR).
struct Frame {
    // right and up are whole edges in pixels, not unit vectors; DrawGraphic relies on this when it
    // measures or shrinks a frame.
    Vec2 bl, right, up;  // bl + right * u + up * v
    Vec2 At(float u, float v) const { return bl + right * u + up * v; }
};
// Only three corners are used, which takes the rectangle to be a parallelogram on screen.
Frame FrameOf(const std::array<Vec2, 4>& c) { return {c[0], c[3] - c[0], c[1] - c[0]}; }

// Four corner tints blended bilinearly over the unit square. While any is false the colours are
// ignored.
struct Corners {
    bool any = false;
    Color bl, br, tl, tr;
    Color At(float u, float v) const {
        Color b = math::Lerp(bl, br, u), t = math::Lerp(tl, tr, u);
        return math::Lerp(b, t, v);
    }
};

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Ray from c at angle a (radians) to the unit square's boundary.
Vec2 ToBoundary(Vec2 c, float a) {
    Vec2 d{std::cos(a), std::sin(a)};
    // The direction has unit length, so at least one axis always replaces this start value. The
    // nearest side the ray heads for wins: from (0.5, 0.5) at 45 degrees t is about 0.707, which
    // gives (1, 1).
    float t = 1e9f;
    // Components within 1e-6 of zero are skipped. The cosine of 90 degrees comes out as a tiny
    // negative number, and from a centre with x = 0 it would give t = 0 and collapse the ray onto
    // the centre.
    if (d.x > 1e-6f) t = std::min(t, (1 - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
    Vec2 p = c + d * t;
    return {std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f)};
}

// Decodes one UTF-8 character and moves i past it; i must be inside the string. At least one byte
// is consumed, so callers' loops always advance, and a sequence cut off by the end of the string
// just stops early.
uint32_t NextCodepoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // Keeps the payload bits of the lead byte. For C3 A9, extra is 1 and the mask 0x1F, so 3 is
    // shifted left by six and joined with 0x29 to give 0xE9.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

// Writes out only on success. Names match in lower case only.
bool NamedColor(const std::string& v, Color& out) {
    static const std::map<std::string, Color> names = {
        {"red", {1, 0, 0, 1}},     {"green", {0, 0.5f, 0, 1}},        {"blue", {0, 0, 1, 1}},          {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},   {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.65f, 0, 1}},    {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},   {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"lime", {0, 1, 0, 1}}};
    if (auto it = names.find(v); it != names.end()) {
        out = it->second;
        return true;
    }
    // Seven characters give an opaque colour, nine or more also an alpha: #FF8000 becomes about
    // (1, 0.5, 0, 1). std::stoi throws when a pair has no leading hex digit, and the catch turns
    // that into false.
    if (v.size() >= 7 && v[0] == '#') {
        auto hex = [&](size_t at) { return static_cast<float>(std::stoi(v.substr(at, 2), nullptr, 16)) / 255.0f; };
        try {
            out = {hex(1), hex(3), hex(5), v.size() >= 9 ? hex(7) : 1.0f};
            return true;
        } catch (...) { return false; }
    }
    return false;
}

// One character after tag removal. Lines in LayoutText are index ranges over these, so tags never
// count towards width.
struct Run {
    uint32_t cp;
    Color color;
};

// Splits rich text into characters with their colours; unknown tags stay as text.
std::vector<Run> Parse(const std::string& s, bool rich, Color base) {
    std::vector<Run> out;
    // The base colour stays at the bottom and is never popped, so back() is valid even with
    // surplus closing tags.
    std::vector<Color> stack{base};
    size_t i = 0;
    while (i < s.size()) {
        if (rich && s[i] == '<') {
            size_t close = s.find('>', i);
            if (close != std::string::npos) {
                std::string tag = s.substr(i + 1, close - i - 1);
                Color c;
                // Bold, italic and size tags are recognised only to be dropped from the text; they
                // change no run.
                bool known = true;
                if (tag.rfind("color=", 0) == 0 && NamedColor(tag.substr(6), c)) stack.push_back({c.r, c.g, c.b, c.a * base.a});
                else if (tag == "/color") {
                    if (stack.size() > 1) stack.pop_back();
                } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag.rfind("size=", 0) == 0 || tag == "/size") {
                } else known = false;
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // An unknown tag, a colour that doesn't parse or a '<' without '>' lands here. Only the
        // '<' is consumed, so a valid tag further on is still found.
        out.push_back({NextCodepoint(s, i), stack.back()});
    }
    return out;
}
}  // namespace

// The threshold is derived from the map's size, so the two are reset together.
ENGINE_ON_RESET({
    Layouts().clear();
    g_sweepAt = 64;
});

// Includes entries of destroyed texts that no sweep has removed yet.
size_t UiRenderer::CachedTextLayouts() { return Layouts().size(); }

// Returns the visible part of a filled image as a polygon in the unit square, counter-clockwise,
// or nothing for an amount of zero. A method other than the four tested by name is treated as a
// full-circle sweep.
std::vector<Vec2> UiRenderer::FillPolygon(int method, int origin, float amount, bool clockwise) {
    amount = math::Clamp01(amount);
    if (amount <= 0) return {};
    // Wraps negative origins too: -1 becomes 3, so the tables below are never indexed out of
    // range.
    origin = ((origin % 4) + 4) % 4;
    if (method == static_cast<int>(Image::FillMethod::Horizontal) || method == static_cast<int>(Image::FillMethod::Vertical)) {
        bool h = method == static_cast<int>(Image::FillMethod::Horizontal);
        // Origin 1 fills from the far end: an amount of 0.25 covers 0.75 to 1. Other origins cover
        // 0 to 0.25.
        float lo = origin == 1 ? 1 - amount : 0, hi = origin == 1 ? 1 : amount;
        if (h) return {{lo, 0}, {hi, 0}, {hi, 1}, {lo, 1}};
        return {{0, lo}, {1, lo}, {1, hi}, {0, hi}};
    }
    // Radial: centre, the angular range it covers (degrees, counter-clockwise from +x).
    Vec2 c;
    float from = 0, range = 360;
    if (method == static_cast<int>(Image::FillMethod::Radial90)) {
        // Origins run bottom-left, top-left, top-right, bottom-right; each start angle opens a
        // quarter turn that spans the inside of the square. Top-left, for instance, covers 270 to
        // 360.
        static const Vec2 corner[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        static const float start[4] = {0, 270, 180, 90};
        c = corner[origin];
        from = start[origin];
        range = 90;
    } else if (method == static_cast<int>(Image::FillMethod::Radial180)) {
        static const Vec2 edge[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        static const float start[4] = {0, 270, 180, 90};
        c = edge[origin];
        from = start[origin];
        range = 180;
    } else {
        static const float dir[4] = {270, 0, 90, 180};  // bottom, right, top, left
        c = {0.5f, 0.5f};
        from = dir[origin];
        range = 360;
    }
    // Clockwise sweeps start at the top of the range and turn towards lower angles.
    float a0, a1;
    if (clockwise) {
        // A full circle begins and ends in the same direction, so from is already its upper end.
        // With the top origin and an amount of 0.25, a1 is 90 and a0 is 0: the top-right quarter.
        a1 = (range == 360 ? from : from + range);
        a0 = a1 - range * amount;
    } else {
        a0 = from;
        a1 = from + range * amount;
    }
    std::vector<float> angles{a0};
    // The square's corners inside the sweep become vertices of the polygon.
    const Vec2 squareCorners[4] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    for (const Vec2& q : squareCorners) {
        Vec2 d = q - c;
        // In the 90-degree fill the centre is itself a corner and has no direction.
        if (glm::length(d) < 1e-6f) continue;
        float a = std::atan2(d.y, d.x) * 180 / kPi;
        // atan2 answers within -180 to 180, while the sweep can lie anywhere from -360 to 630, so
        // each corner is tried at several whole turns.
        for (int turn = -2; turn <= 2; ++turn) {
            float t = a + 360.0f * static_cast<float>(turn);
            // The margin leaves out corners that coincide with the ends of the sweep, which are
            // added on their own.
            if (t > a0 + 1e-4f && t < a1 - 1e-4f) angles.push_back(t);
        }
    }
    angles.push_back(a1);
    std::sort(angles.begin(), angles.end());
    // The centre must come first: beyond half a turn the outline is no longer convex, and a fan
    // has to spread from the centre. The quarter from 0 to 90 degrees gives (0.5, 0.5), (1, 0.5),
    // (1, 1), (0.5, 1).
    std::vector<Vec2> poly{c};
    for (float a : angles) poly.push_back(ToBoundary(c, a * kPi / 180));
    return poly;
}

// Quads are in pixels from the bottom-left of the box, y upwards; DrawGraphic maps them to the
// screen. The result is empty when the font gives no metrics.
std::vector<UiRenderer::TextQuad> UiRenderer::LayoutText(const Text& t, float pixelSizeF, Vec2 box) {
    std::vector<TextQuad> out;
    int px = std::max(1, static_cast<int>(std::lround(pixelSizeF)));
    GlyphAtlas& atlas = GlyphAtlas::Shared();
    GlyphAtlas::Metrics m = atlas.FontMetrics(t.font, px);
    if (!m.ok) return out;
    std::vector<Run> runs = Parse(t.text, t.richText, Color::White());

    // Break into lines: explicit newlines, then word wrap at the box width.
    struct Line {
        // A half-open range of runs. The width leaves out the space or newline the line broke at.
        size_t begin, end;
        float width;
    };
    std::vector<Line> lines;
    auto advance = [&](size_t i) { return static_cast<float>(atlas.Get(t.font, px, runs[i].cp).advance); };
    size_t start = 0;
    // The equality matters: empty text or a trailing newline still yields a line, so lines is
    // never empty and lines.size() - 1 below can't wrap around.
    while (start <= runs.size()) {
        size_t i = start;
        float w = 0;
        size_t lastSpace = std::string::npos;
        float widthAtSpace = 0;
        bool broke = false;
        while (i < runs.size() && runs[i].cp != '\n') {
            float a = advance(i);
            // The first character of a line stays even if it is wider than the box; otherwise the
            // loop would never advance.
            if (t.wrap && w + a > box.x && i > start) {
                // With 10-pixel characters and a box of 50, "go home" overflows at the m. The line
                // ends at the space with width 20, and the next one starts at the h.
                if (lastSpace != std::string::npos) {
                    lines.push_back({start, lastSpace, widthAtSpace});
                    start = lastSpace + 1;
                } else {
                    // No space to break at, so the word is split before the character that
                    // overflows.
                    lines.push_back({start, i, w});
                    start = i;
                }
                broke = true;
                break;
            }
            if (runs[i].cp == ' ') {
                // The width is taken before the space is added, so the space doesn't shift centred
                // or right-aligned lines.
                lastSpace = i;
                widthAtSpace = w;
            }
            w += a;
            ++i;
        }
        if (broke) continue;
        lines.push_back({start, i, w});
        if (i >= runs.size()) break;
        start = i + 1;  // past the newline
    }

    float lineH = static_cast<float>(m.lineSkip) * t.lineSpacing;
    // One line skip between neighbouring lines, plus the height of a single line.
    float blockH = lineH * static_cast<float>(lines.size() - 1) + static_cast<float>(m.ascent - m.descent);
    int a = static_cast<int>(t.alignment);
    // Alignments are numbered row by row, left to right: 5 is column 2, row 1, the middle right.
    int col = a % 3, row = a / 3;  // row 0 upper, 1 middle, 2 lower
    // y points up, so this is the block's upper edge. A block of 40 in a box of 100 starts at 100,
    // 70 or 40; the last puts its bottom at 0.
    float top = row == 0 ? box.y : row == 1 ? box.y * 0.5f + blockH * 0.5f : blockH;
    const float inv = 1.0f / GlyphAtlas::kSize;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& L = lines[li];
        float x = col == 0 ? 0 : col == 1 ? (box.x - L.width) * 0.5f : box.x - L.width;
        float baseline = top - static_cast<float>(m.ascent) - lineH * static_cast<float>(li);
        for (size_t i = L.begin; i < L.end; ++i) {
            const GlyphAtlas::Glyph& g = atlas.Get(t.font, px, runs[i].cp);
            if (g.valid && runs[i].cp != ' ') {
                TextQuad q;
                // Only the quad's corner is rounded to whole pixels, not x itself, so rounding
                // errors don't add up along the line.
                q.lo = {std::round(x), std::round(baseline + static_cast<float>(g.maxY - g.h))};
                q.hi = q.lo + Vec2(static_cast<float>(g.w), static_cast<float>(g.h));
                q.uvLo = {static_cast<float>(g.x) * inv, static_cast<float>(g.y) * inv};
                q.uvHi = {static_cast<float>(g.x + g.w) * inv, static_cast<float>(g.y + g.h) * inv};
                q.color = runs[i].color;
                out.push_back(q);
            }
            x += static_cast<float>(g.advance);
        }
    }
    return out;
}

namespace {

struct Ctx {
    RenderSystem& rs;
    QuadBatch& batch;
    unsigned atlasTex = 0;
};

// Null or any other kind of asset falls back to the white texture, which leaves just the vertex
// colour.
unsigned TextureOf(Asset* a) {
    if (auto* t = dynamic_cast<Texture*>(a)) return GlDevice::TextureName(*t);
    if (auto* rt = dynamic_cast<RenderTexture*>(a)) return GlDevice::RenderTextureColor(*rt);
    return GlDevice::WhiteTexture();
}

// Polygon in the unit square -> screen, with uv from the same unit coordinates.
void EmitPolygon(QuadBatch& b, const Frame& f, const std::vector<Vec2>& poly, Vec2 uvLo, Vec2 uvHi, Color c, const Corners& k) {
    std::vector<QuadVertex> v;
    v.reserve(poly.size());
    for (Vec2 p : poly) {
        Vec2 s = f.At(p.x, p.y);
        // Texture coordinates follow the unit position, so a partial fill crops the picture
        // instead of squeezing it. With uv from 0.25 to 0.5, the middle of the shape samples
        // 0.375.
        Vec2 uv = uvLo + (uvHi - uvLo) * p;
        Color col = k.any ? Mul(c, k.At(p.x, p.y)) : c;
        v.push_back({s.x, s.y, 0, uv.x, uv.y, col.r, col.g, col.b, col.a});
    }
    b.Fan(v.data(), static_cast<int>(v.size()));
}

// groupAlpha: the enclosing canvas groups' alpha, multiplied in on top of every other colour.
void DrawGraphic(Ctx& ctx, Graphic& g, Material* mat, bool shapeOnly, float groupAlpha) {
    RectTransform* rt = g.rectTransform();
    // Leaves before touching the batch. A mask graphic without area is thus skipped on both
    // opening and closing its scope.
    if (!rt || !rt->hasArea()) return;
    Frame f = FrameOf(rt->screenCorners());
    Color c = g.renderColor();
    c.a *= groupAlpha;
    Corners k;
    if (mat) {
        c = Mul(c, mat->color);
        ctx.batch.SetOverrideWhite(mat->GetFloat("_OverrideWhite"));
        // Either left-hand colour switches the gradient on; corners the material doesn't define
        // count as white.
        if (mat->colors().count("_BottomLeftColor") || mat->colors().count("_TopLeftColor")) {
            k.any = true;
            auto get = [&](const char* n) { return mat->colors().count(n) ? mat->GetColor(n) : Color::White(); };
            k.bl = get("_BottomLeftColor");
            k.br = get("_BottomRightColor");
            k.tl = get("_TopLeftColor");
            k.tr = get("_TopRightColor");
        }
    } else {
        // The batch keeps this value between graphics, so it has to be reset for those without a
        // material.
        ctx.batch.SetOverrideWhite(0);
    }
    static const std::vector<Vec2> kFull{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

    if (auto* img = dynamic_cast<Image*>(&g)) {
        Sprite* s = img->spriteAs<Sprite>();
        Texture* tex = s ? s->texture.get() : nullptr;
        ctx.batch.SetTexture(tex ? GlDevice::TextureName(*tex) : GlDevice::WhiteTexture());
        Vec2 uvLo = s ? s->uvMin() : Vec2(0), uvHi = s ? s->uvMax() : Vec2(1);
        // Shrinks the frame along one axis and centres it. A 200x100 sprite in a square frame has
        // sa 2 and ra 1, so the height is halved and the origin moves up by a quarter.
        if (img->preserveAspect && s && s->rect.width > 0 && s->rect.height > 0) {
            float rw = glm::length(f.right), rh = glm::length(f.up);
            float sa = s->rect.width / s->rect.height, ra = rh > 0 ? rw / rh : 1;
            if (sa > ra) {
                float h = ra / sa;
                f.bl += f.up * ((1 - h) * 0.5f);
                f.up *= h;
            } else if (ra > 0) {
                float w = sa / ra;
                f.bl += f.right * ((1 - w) * 0.5f);
                f.right *= w;
            }
        }
        if (img->type == Image::ImageType::Filled) {
            auto poly =
                UiRenderer::FillPolygon(static_cast<int>(img->fillMethod), img->fillOrigin, img->clampedFillAmount(), img->fillClockwise);
            if (!poly.empty()) EmitPolygon(ctx.batch, f, poly, uvLo, uvHi, c, k);
        } else {
            EmitPolygon(ctx.batch, f, kFull, uvLo, uvHi, c, k);
        }
        return;
    }
    if (auto* raw = dynamic_cast<RawImage*>(&g)) {
        ctx.batch.SetTexture(TextureOf(raw->texture.get()));
        Vec2 uvLo{raw->uvRect.x, raw->uvRect.y};
        Vec2 uvHi = uvLo + Vec2(raw->uvRect.width, raw->uvRect.height);
        EmitPolygon(ctx.batch, f, kFull, uvLo, uvHi, c, k);
        return;
    }
    if (auto* text = dynamic_cast<Text*>(&g)) {
        // Used when a mask closes. The stencil test picks the pixels at the mask's depth, so the
        // plain rectangle can stand in for the glyphs.
        if (shapeOnly) {
            ctx.batch.SetTexture(GlDevice::WhiteTexture());
            EmitPolygon(ctx.batch, f, kFull, {0, 0}, {1, 1}, c, k);
            return;
        }
        if (text->text.empty()) return;
        Canvas* canvas = g.canvas();
        float scale = canvas ? canvas->scaleFactor() : 1;
        Vec2 drawn{glm::length(f.right), glm::length(f.up)};
        if (drawn.x <= 0 || drawn.y <= 0) return;
        // Text is laid out in its own rectangle at the canvas scale; scales of the nodes above
        // (a panel popping in) then stretch the laid-out glyphs, so lines never re-wrap and an
        // animated scale costs no new layout.
        Vec2 box = rt->size() * scale;
        // Without a usable box of its own the text is laid out at its drawn size, which makes the
        // stretch 1.
        if (box.x <= 0 || box.y <= 0) box = drawn;
        // A 200x50 box shown under a parent scaled by half is drawn at 100x25, so the stretch is
        // 0.5 on both axes.
        const Vec2 stretch{drawn.x / box.x, drawn.y / box.y};
        LayoutKey key{text->text,
                      text->font,
                      static_cast<int>(std::lround(static_cast<float>(text->fontSize) * scale)),
                      static_cast<int>(text->alignment),
                      text->wrap,
                      text->richText,
                      text->lineSpacing,
                      box,
                      Color::White(),
                      GlyphAtlas::Shared().epoch()};
        // Sweeping comes before the entry is looked up, so it can't erase the one that cl refers
        // to.
        if (!Layouts().count(text->instanceId())) SweepLayouts();
        CachedLayout& cl = Layouts()[text->instanceId()];
        // A fresh entry has an empty owner and is laid out here too.
        if (!cl.owner || !(cl.key == key)) {
            uint64_t before = GlyphAtlas::Shared().rasterisedCount();
            cl.owner = Ref<Text>(text);
            cl.quads = UiRenderer::LayoutText(*text, static_cast<float>(key.pixelSize), box);
            cl.key = key;
            // Read again after the layout, whose glyph requests go to the atlas, so an epoch
            // change during it doesn't make this entry stale at once.
            cl.key.atlasEpoch = GlyphAtlas::Shared().epoch();
            ctx.rs.mutableStats().glyphsRasterised += static_cast<int>(GlyphAtlas::Shared().rasterisedCount() - before);
            ++ctx.rs.mutableStats().textLayouts;
        }
        // Fetched after the layout, so glyphs it has just added belong to the texture being bound.
        Texture& atlas = GlyphAtlas::Shared().texture();
        ctx.batch.SetTexture(GlDevice::TextureName(atlas));
        // One layout pixel along each edge of the rectangle, which carries its rotation as well as
        // the stretch.
        Vec2 ux = glm::normalize(f.right) * stretch.x, uy = glm::normalize(f.up) * stretch.y;
        for (const auto& q : cl.quads) {
            Color qc = Mul(c, q.color);
            Vec3 p[4] = {Vec3(f.bl + ux * q.lo.x + uy * q.lo.y, 0), Vec3(f.bl + ux * q.hi.x + uy * q.lo.y, 0),
                         Vec3(f.bl + ux * q.hi.x + uy * q.hi.y, 0), Vec3(f.bl + ux * q.lo.x + uy * q.hi.y, 0)};
            Vec2 uv[4] = {{q.uvLo.x, q.uvLo.y}, {q.uvHi.x, q.uvLo.y}, {q.uvHi.x, q.uvHi.y}, {q.uvLo.x, q.uvHi.y}};
            ctx.batch.Quad(p, uv, qc);
        }
        return;
    }
    // Another kind of graphic: its rectangle in its colour.
    ctx.batch.SetTexture(GlDevice::WhiteTexture());
    EmitPolygon(ctx.batch, f, kFull, {0, 0}, {1, 1}, c, k);
}

enum class CanvasPass { Behind, InCamera, Screen };

// Which canvases a pass draws: background canvases before the scene (camera mode in their
// camera, overlay ones in the main camera), camera canvases after its meshes, the rest on the
// screen after every camera.
bool DrawnIn(Canvas& c, CanvasPass pass, Camera* cam) {
    // A camera-mode canvas without a camera counts as an overlay, so it still shows on the screen.
    bool cameraMode = c.renderMode == Canvas::RenderMode::ScreenSpaceCamera && c.worldCamera;
    if (c.drawBehindScene) return pass == CanvasPass::Behind && (cameraMode ? c.worldCamera.get() == cam : cam == Camera::main());
    if (pass == CanvasPass::Behind) return false;
    return pass == CanvasPass::InCamera ? cameraMode && c.worldCamera.get() == cam : !cameraMode;
}

void DrawCanvases(RenderSystem& rs, Camera* cam, CanvasPass pass) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : rs.engine().FindAllOfType<Canvas>())
        if (c->enabled() && DrawnIn(*c, pass, cam)) canvases.push_back(c);
    if (canvases.empty()) return;
    // Stable, so canvases with equal sortingOrder keep the order they were found in rather than
    // flickering between frames.
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    Vec2 screen{static_cast<float>(rs.engine().screenWidth()), static_cast<float>(rs.engine().screenHeight())};
    // A camera that renders into a texture needs that target's size, or the canvas would be
    // projected for the window.
    if (cam && cam->targetTexture) screen = {static_cast<float>(cam->pixelWidth()), static_cast<float>(cam->pixelHeight())};
    // Canvases rely on draw order alone; scene depth must not hide them.
    glDisable(GL_DEPTH_TEST);
    for (Canvas* c : canvases) UiRenderer::DrawCanvas(rs, *c, screen);
}

// Initialising this constant is what registers the passes; its value is never read. The screen
// pass hands on no camera.
[[maybe_unused]] const bool registered = [] {
    RenderSystem::AddScreenPass(100, [](RenderSystem& rs, Camera*, const Mat4&) { DrawCanvases(rs, nullptr, CanvasPass::Screen); });
    RenderSystem::AddCameraPass(100, [](RenderSystem& rs, Camera* cam, const Mat4&) { DrawCanvases(rs, cam, CanvasPass::InCamera); });
    RenderSystem::AddCameraPrePass(100, [](RenderSystem& rs, Camera* cam, const Mat4&) { DrawCanvases(rs, cam, CanvasPass::Behind); });
    return true;
}();
}  // namespace

void UiRenderer::DrawCanvas(RenderSystem& rs, Canvas& canvas, Vec2 screen) {
    // Must run before the graphics and masks are read, as the loops below index into both lists.
    canvas.ValidateLayout();
    const auto& graphics = canvas.graphics();
    const auto& masks = canvas.masks();
    QuadBatch& b = rs.batch();
    // One unit is one pixel with the origin at the bottom-left, matching the screen corners.
    b.Begin(glm::ortho(0.0f, screen.x, 0.0f, screen.y, -1.0f, 1.0f), &rs.mutableStats(), true);
    // Each canvas counts mask depth from zero.
    glClear(GL_STENCIL_BUFFER_BIT);
    Ctx ctx{rs, b};

    // Maps a graphic's index to the mask scope it opens, or -1. Scopes whose first graphic is out
    // of range are never opened.
    std::vector<int> startsScope(graphics.size(), -1);
    for (size_t m = 0; m < masks.size(); ++m)
        if (masks[m].firstGraphic >= 0 && static_cast<size_t>(masks[m].firstGraphic) < graphics.size())
            startsScope[static_cast<size_t>(masks[m].firstGraphic)] = static_cast<int>(m);

    // Currently open mask scopes, innermost last.
    std::vector<int> open;
    auto depthOf = [&](int scope) { return scope >= 0 ? masks[static_cast<size_t>(scope)].depth : 0; };
    // Undoes a scope by drawing its graphic again, invisibly, where the stencil equals its depth.
    // For a mask of depth 1, opening raises 0 to 1, its content tests for 1, and this lowers it to
    // 0 for later siblings.
    auto closeScope = [&](int s) {
        const auto& sc = masks[static_cast<size_t>(s)];
        if (sc.graphic) {
            StencilState st{true, 4 /*equal*/, sc.depth, StencilState::Decr, false};
            b.SetStencil(st);
            DrawGraphic(ctx, *sc.graphic, dynamic_cast<Material*>(sc.graphic->GetMaterialForRendering()), true, 1);
        }
    };
    for (size_t i = 0; i < graphics.size(); ++i) {
        // endGraphic is exclusive: a scope ending at 5 is closed before graphic 5 is drawn. Inner
        // scopes close first, since each lowers the stencil to the level its parent expects.
        while (!open.empty() && masks[static_cast<size_t>(open.back())].endGraphic <= static_cast<int>(i)) {
            closeScope(open.back());
            open.pop_back();
        }
        Graphic* g = graphics[i];
        // An inactive mask graphic opens no scope, so nothing is lowered for it later.
        if (!g || !g->isActiveAndEnabled()) continue;
        Material* mat = dynamic_cast<Material*>(g->GetMaterialForRendering());
        const float alpha = g->groupAlpha();
        int scope = startsScope[i];
        if (scope >= 0) {
            const auto& sc = masks[static_cast<size_t>(scope)];
            // A hidden mask graphic still shapes the stencil; only its colour is held back.
            bool show = !sc.mask || sc.mask->showMaskGraphic;
            // Where the enclosing masks let it through, the mask graphic raises the stencil to its depth.
            StencilState st{true, 4 /*equal*/, depthOf(sc.parent), StencilState::Incr, show};
            b.SetStencil(st);
            // Drawn even when faded out: the stencil it raises must match the one its close lowers.
            DrawGraphic(ctx, *g, mat, false, alpha);
            ++rs.mutableStats().uiElements;
            open.push_back(scope);
            continue;
        }
        if (alpha <= 0) continue;  // a faded-out group costs nothing
        int depth = depthOf(g->maskIndex());
        StencilState st;
        // A material with its own comparison replaces the equality test, but is still compared
        // against the depth of the enclosing mask.
        if (mat && mat->ints().count("_StencilComp")) {
            st = {true, mat->GetInt("_StencilComp"), depth, StencilState::Keep, true};
        } else if (depth > 0) {
            st = {true, 4 /*equal*/, depth, StencilState::Keep, true};
        }
        // Set even in the default state, or an unmasked graphic would inherit the stencil test of
        // the one before it.
        b.SetStencil(st);
        DrawGraphic(ctx, *g, mat, false, alpha);
        ++rs.mutableStats().uiElements;
    }
    // Closes the scopes that reach to the end of the list, so the particles drawn next don't meet
    // a raised stencil.
    while (!open.empty()) {
        closeScope(open.back());
        open.pop_back();
    }
    ParticleRenderer::DrawCanvasParticles(rs, canvas);
    b.End();
}

}  // namespace engine
