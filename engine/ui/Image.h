#pragma once
// A sprite (or a plain colour rectangle when it has none), optionally filled partly.
// Sprites are assets of the render layer, held here as Ref<Asset>:
//   auto* s = image.spriteAs<engine::Sprite>();   (include the sprite's header first)
//
// Fill (type Filled), for the renderer:
//   Horizontal: fillOrigin 0 = left, 1 = right.      Vertical: 0 = bottom, 1 = top.
//   Radial90:   fillOrigin 0..3 = corner BL, TL, TR, BR (the sweep's centre).
//   Radial180:  fillOrigin 0..3 = edge bottom, left, top, right (the sweep's centre).
//   Radial360:  fillOrigin 0..3 = start direction bottom, right, top, left.
//   Radial fills sweep clockwise when fillClockwise, counter-clockwise otherwise.
//   The filled share is clampedFillAmount() of the area (or angle).
#include "engine/ui/Graphic.h"

namespace engine {

class Sprite;

class Image : public Graphic {
    ENGINE_SCRIPT(Image)
public:
    enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    Ref<Asset> sprite;  // none: a plain rectangle of color
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1;  // 0..1; values outside are clamped when drawn
    bool fillClockwise = true;
    bool preserveAspect = false;  // draw the sprite letterboxed inside the rectangle

    template <typename S = Sprite>
    S* spriteAs() const {
        return dynamic_cast<S*>(sprite.get());
    }
    void SetFillAmount(float v) { fillAmount = math::Clamp01(v); }
    float clampedFillAmount() const { return math::Clamp01(fillAmount); }

    static void Describe(TypeBuilder<Image>& t);
};

}  // namespace engine
