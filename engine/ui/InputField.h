#pragma once
// An editable line of text. A click focuses it; typed text arrives through AppendText (the
// window layer feeds it), Backspace removes the last character; EndEdit (or a click elsewhere)
// ends editing and runs onEndEdit. textComponent shows the text, placeholder shows while it is empty.
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class InputField : public Selectable, public IPointerClickHandler {
    ENGINE_SCRIPT(InputField)
public:
    std::string text;
    int characterLimit = 0;  // 0: no limit (counted in bytes)
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;

    // Sets the text (cut to characterLimit); onValueChanged runs when it changed.
    void SetText(const std::string& t);
    void SetTextWithoutNotify(const std::string& t);
    void AppendText(const std::string& typed);
    void Backspace();
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void EndEdit();

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEventData& e) override;

    static void Describe(TypeBuilder<InputField>& t);

private:
    void UpdateDisplay();
    bool focused_ = false;
};

}  // namespace engine
