/*
 * Turns a press or drag into a value and shows it through the anchors of the fill and the handle.
 * A pointer position becomes a fraction along an area, then a value that is clamped, stored and
 * drawn before listeners are called. Enabling the slider runs the same clamp and redraw without
 * calling them.
 */
#include "engine/ui/Slider.h"

#include "engine/content/ScriptType.h"

#include <cmath>

namespace engine {

ENGINE_REGISTER_SCRIPT_BASE(Slider, Selectable)

void Slider::Describe(TypeBuilder<Slider>& t) {
    t.Field("value", &Slider::value);
    t.Field("minValue", &Slider::minValue);
    t.Field("maxValue", &Slider::maxValue);
    t.Field("wholeNumbers", &Slider::wholeNumbers);
    t.Field("direction", &Slider::direction).Range(0, 3);
    t.Field("fillRect", &Slider::fillRect);
    t.Field("handleRect", &Slider::handleRect);
    t.Field("onValueChanged", &Slider::onValueChanged);
}

float Slider::Clamp(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::SetValue(float v) {
    v = Clamp(v);
    // An unchanged value still redraws, since the public range and direction fields may have been
    // written directly, but raises no event.
    if (v == value) {
        UpdateVisuals();
        return;
    }
    value = v;
    UpdateVisuals();
    onValueChanged.Invoke(value);
}

void Slider::SetValueWithoutNotify(float v) {
    value = Clamp(v);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return math::Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    SetValueWithoutNotify(value);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::SetFromPointer(Vec2 screen) {
    // Along the fill area's parent when there is one, else along the slider's own rectangle.
    RectTransform* area = nullptr;
    // The fill's anchors are fractions of its parent, so measuring there puts the fill's end under
    // the pointer.
    if (RectTransform* f = fillRect.get()) area = f->parentRect();
    if (!area) area = GetScript<RectTransform>();
    if (!area) return;
    Vec2 local;
    // Without an area there is no width or height to divide by below, so the value stays.
    if (!area->ScreenToLocal(screen, local)) return;
    Rect r = area->rect();
    float t = 0;
    switch (direction) {
        case Direction::LeftToRight:
            // r.x is minus the pivot's share of the width: width 200, pivot 0.5, local.x 50 gives
            // (50 + 100) / 200 = 0.75.
            t = (local.x - r.x) / r.width;
            break;
        case Direction::RightToLeft:
            t = 1 - (local.x - r.x) / r.width;
            break;
        case Direction::BottomToTop:
            t = (local.y - r.y) / r.height;
            break;
        case Direction::TopToBottom:
            t = 1 - (local.y - r.y) / r.height;
            break;
    }
    SetNormalizedValue(math::Clamp01(t));
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int axis = horizontal ? 0 : 1;
    if (RectTransform* f = fillRect.get()) {
        Vec2 lo = f->anchorMin(), hi = f->anchorMax();
        // With t = 0.25 a reversed fill spans 0.75 to 1; the other axis keeps its anchors.
        if (reversed) {
            lo[axis] = 1 - t;
            hi[axis] = 1;
        } else {
            lo[axis] = 0;
            hi[axis] = t;
        }
        f->SetAnchorMin(lo);
        f->SetAnchorMax(hi);
    }
    if (RectTransform* h = handleRect.get()) {
        Vec2 lo = h->anchorMin(), hi = h->anchorMax();
        lo[axis] = hi[axis] = reversed ? 1 - t : t;
        h->SetAnchorMin(lo);
        h->SetAnchorMax(hi);
    }
}

}  // namespace engine
