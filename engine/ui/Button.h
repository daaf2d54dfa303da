#pragma once
// A clickable widget: a press and a release over it make a click, which runs onClick when the
// button is interactable and active.
#include <functional>
#include <map>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
    ENGINE_SCRIPT(Button)
public:
    UiEvent<> onClick;

    void OnPointerClick(const PointerEventData& e) override;

    // Observers of every button's clicks (a click sound): run just before the button's own
    // onClick, for clicks that run it. The id removes the observer again.
    static int AddClickObserver(std::function<void(Button&)> observer);
    static void RemoveClickObserver(int id);
    static void ClearClickObservers();  // a fresh run

    static void Describe(TypeBuilder<Button>& t);

private:
    static std::map<int, std::function<void(Button&)>> clickObservers_;
    static int nextObserverId_;
};

}  // namespace engine
