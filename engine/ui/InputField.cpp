/*
 * Keeps an edited string, its focus flag and the two graphics that show it in step. Typing and
 * deleting both build a whole new string and hand it to SetText, which cuts it, refreshes the
 * display and notifies. Focus is held twice, here and in the pointer event system, and
 * ActivateInputField and EndEdit change both sides.
 */
#include "engine/ui/InputField.h"

#include "engine/content/ScriptType.h"
#include "engine/ui/PointerEventSystem.h"

namespace engine {

ENGINE_REGISTER_SCRIPT_BASE(InputField, Selectable)

void InputField::Describe(TypeBuilder<InputField>& t) {
    t.Field("text", &InputField::text);
    t.Field("characterLimit", &InputField::characterLimit);
    t.Field("textComponent", &InputField::textComponent);
    t.Field("placeholder", &InputField::placeholder);
    t.Field("onValueChanged", &InputField::onValueChanged);
    t.Field("onEndEdit", &InputField::onEndEdit);
}

void InputField::SetText(const std::string& t) {
    std::string before = text;
    SetTextWithoutNotify(t);
    // Compares the text after the cut, so typing into a field that is already full does not
    // notify.
    if (text != before) onValueChanged.Invoke(text);
}

void InputField::SetTextWithoutNotify(const std::string& t) {
    text = t;
    if (characterLimit > 0 && text.size() > static_cast<size_t>(characterLimit)) {
        // Never cut a UTF-8 character in half.
        size_t cut = static_cast<size_t>(characterLimit);
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        // With a limit of 4 and the 5 bytes of "abcé", byte 4 is the second half of é, so the cut
        // steps back to 3 and "abc" remains.
        text.resize(cut);
    }
    UpdateDisplay();
}

void InputField::AppendText(const std::string& typed) {
    if (!focused_ || !IsInteractable()) return;
    SetText(text + typed);
}

void InputField::Backspace() {
    if (!focused_ || !IsInteractable() || text.empty()) return;
    std::string t = text;
    // Drop one whole UTF-8 character.
    size_t cut = t.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
    t.resize(cut);
    SetText(t);
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    focused_ = true;
    if (auto* sys = PointerEventSystem::Current()) sys->SetFocused(this);
}

void InputField::EndEdit() {
    if (!focused_) return;
    // Cleared before SetFocused, which calls EndEdit on the field it drops; the nested call then
    // returns at once and onEndEdit runs once.
    focused_ = false;
    if (auto* sys = PointerEventSystem::Current())
        if (sys->focused() == this) sys->SetFocused(nullptr);
    onEndEdit.Invoke(text);
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateDisplay();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    if (focused_) EndEdit();
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

void InputField::UpdateDisplay() {
    if (Text* t = textComponent.get()) t->text = text;
    if (Graphic* p = placeholder.get()) p->SetEnabled(text.empty());
}

}  // namespace engine
