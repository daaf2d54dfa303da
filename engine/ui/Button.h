#pragma once
// A clickable widget: a press and a release over it make a click, which runs onClick when the
// button is interactable and active.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
    ENGINE_SCRIPT(Button)
public:
    UiEvent<> onClick;

    void OnPointerClick(const PointerEventData& e) override;

    static void Describe(TypeBuilder<Button>& t);
};

}  // namespace engine
