#include "engine/ui/Button.h"

#include "engine/content/ScriptType.h"

namespace engine {

ENGINE_REGISTER_SCRIPT_BASE(Button, Selectable)

std::map<int, std::function<void(Button&)>> Button::clickObservers_;
int Button::nextObserverId_ = 1;
ENGINE_ON_RESET({ Button::ClearClickObservers(); });

void Button::Describe(TypeBuilder<Button>& t) { t.Field("onClick", &Button::onClick); }

void Button::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    // Observers first: a click's sound belongs to the press, before whatever the click starts.
    if (!clickObservers_.empty()) {
        auto observers = clickObservers_;  // an observer may add or remove observers
        for (auto& [id, observer] : observers) observer(*this);
    }
    onClick.Invoke();
}

int Button::AddClickObserver(std::function<void(Button&)> observer) {
    const int id = nextObserverId_++;
    clickObservers_[id] = std::move(observer);
    return id;
}

void Button::RemoveClickObserver(int id) { clickObservers_.erase(id); }

void Button::ClearClickObservers() { clickObservers_.clear(); }

}  // namespace engine
