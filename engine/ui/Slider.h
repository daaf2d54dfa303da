#pragma once
// A value between minValue and maxValue, set by pressing or dragging along the slider's
// rectangle. fillRect's right (or top) anchor and handleRect's anchors follow the value.
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Slider : public Selectable, public IDragHandler {
    ENGINE_SCRIPT(Slider)
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    float value = 0;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    UiEvent<float> onValueChanged;

    // Clamped (and rounded with wholeNumbers); onValueChanged runs when the value changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

    void OnEnable() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;

    static void Describe(TypeBuilder<Slider>& t);

private:
    float Clamp(float v) const;
    void SetFromPointer(Vec2 screen);
    void UpdateVisuals();
};

}  // namespace engine
