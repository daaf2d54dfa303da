#pragma once
// Base of the interactive widgets (Button, Toggle, Slider, InputField): the interactable switch
// and the colour tint of the target graphic for the normal, pressed and disabled looks.
// A selectable gets pointer events through the graphics on its node and below it.
#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class Image;

class Selectable : public Script, public IPointerDownHandler, public IPointerUpHandler {
    ENGINE_SCRIPT(Selectable)
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // tinted by state; defaults to the graphic on this node
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void SetInteractable(bool on);
    // Interactable, enabled, on an active node and in no CanvasGroup that forbids interaction.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }
    // The target graphic as an image (null when it is another kind or none).
    Image* image() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

    static void Describe(TypeBuilder<Selectable>& t);

protected:
    Selectable() = default;
    void UpdateTint();

private:
    bool pressed_ = false;
};

}  // namespace engine
