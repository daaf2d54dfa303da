/*
 * Sizes an image by writing its rectangle's size delta, so that it keeps its texture's proportions
 * inside the parent. The overloads for both image kinds run through the same templates: Fit obeys
 * one side of the parent, while FitBoth tries both sides and keeps the smaller result. A zero size
 * from PixelSize makes Fit leave the rectangle as it was.
 */
#include "game/ui/CanvasExtension.h"

#include <cmath>
#include <limits>

#include "engine/core/Node.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace {
constexpr float kInfinity = std::numeric_limits<float>::infinity();

engine::Vec2 PixelSize(engine::Image& image) {
    auto* sprite = image.spriteAs<engine::Sprite>();
    engine::Texture* t = sprite ? sprite->texture.get() : nullptr;
    return t ? engine::Vec2(static_cast<float>(t->width()), static_cast<float>(t->height())) : engine::Vec2(0);
}
engine::Vec2 PixelSize(engine::RawImage& image) {
    if (auto* t = image.textureAs<engine::Texture>()) return {static_cast<float>(t->width()), static_cast<float>(t->height())};
    if (auto* rt = image.textureAs<engine::RenderTexture>()) return {static_cast<float>(rt->width), static_cast<float>(rt->height)};
    return {0, 0};
}

// heightBox: start from (infinite, parent height); otherwise from (parent width, infinite).
template <typename G>
void Fit(G& image, float padding, bool heightBox) {
    engine::Node* parent = image.node().parent();
    engine::RectTransform* parentRect = parent ? parent->template GetScript<engine::RectTransform>() : nullptr;
    engine::RectTransform* rect = image.rectTransform();
    if (!parentRect || !rect) return;
    const engine::Vec2 size = PixelSize(image);
    if (size.x <= 0 || size.y <= 0) return;
    const engine::Vec2 parentSize = parentRect->size();
    engine::Vec2 box = heightBox ? engine::Vec2(kInfinity, parentSize.y) : engine::Vec2(parentSize.x, kInfinity);
    const int angle = static_cast<int>(std::lround(image.transform().eulerAngles().z));
    // A quarter turn lays the image's width along the parent's height, so the limits change
    // places. % keeps the sign, hence the added 180: -90 and 270 both end up as 90.
    if (((angle % 180) + 180) % 180 == 90) std::swap(box.x, box.y);
    const float a = size.x / size.y, p = 1 - padding;
    // For a 200x100 texture, a 400x300 parent and padding 0.1, the height box gives h = 270, w =
    // 540. The width box starts with both infinite, so the test below cuts w to 360 and h follows
    // as 180.
    float h = p * box.y, w = a * h;
    if (w > p * box.x) {
        w = p * box.x;
        h = w / a;
    }
    rect->SetSizeDelta({w, h});
}

template <typename G>
void FitBoth(G& image, float padding) {
    Fit(image, padding, true);
    engine::RectTransform* rect = image.rectTransform();
    if (!rect) return;
    const float byHeight = rect->sizeDelta().x;
    Fit(image, padding, false);
    // Both fits share one aspect ratio, so the narrower is also the lower and fits both ways.
    if (byHeight < rect->sizeDelta().x) Fit(image, padding, true);
}
}  // namespace

void CanvasExtension::SizeToParentHeight(engine::Image& image, float padding) { Fit(image, padding, true); }
void CanvasExtension::SizeToParentWidth(engine::Image& image, float padding) { Fit(image, padding, false); }
void CanvasExtension::SizeToParent(engine::Image& image, float padding) { FitBoth(image, padding); }
void CanvasExtension::SizeToParentHeight(engine::RawImage& image, float padding) { Fit(image, padding, true); }
void CanvasExtension::SizeToParentWidth(engine::RawImage& image, float padding) { Fit(image, padding, false); }
void CanvasExtension::SizeToParent(engine::RawImage& image, float padding) { FitBoth(image, padding); }
