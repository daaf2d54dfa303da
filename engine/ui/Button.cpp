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
    Ref<Button> self(this);
    onClick.Invoke();
    if (!self || clickObservers_.empty()) return;
    // A copy: an observer may add or remove observers.
    auto observers = clickObservers_;
    for (auto& [id, observer] : observers) observer(*this);
}

int Button::AddClickObserver(std::function<void(Button&)> observer) {
    const int id = nextObserverId_++;
    clickObservers_[id] = std::move(observer);
    return id;
}

void Button::RemoveClickObserver(int id) { clickObservers_.erase(id); }

void Button::ClearClickObservers() { clickObservers_.clear(); }

}  // namespace engine
