/*
 * Writes UI state through references handed in by the caller: animator bools and triggers, label
 * texts, fill amounts and sprites. It keeps no state of its own, so the toggles read the current
 * bool back from the animator. The two ChangeTextFormat overloads share one path: ParseNumber
 * turns the text into a double, FormatMoney turns that into display text, and the widget is
 * written last.
 */
#include "game/ui/GenericUI.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

#include "game/data/Utility.h"

void GenericUI::Show(const engine::Ref<engine::Animator>& animator) { animator->SetBool(kShowParameter, true); }

void GenericUI::Hide(const engine::Ref<engine::Animator>& animator) { animator->SetBool(kShowParameter, false); }

void GenericUI::ShowToggle(const engine::Ref<engine::Animator>& animator) {
    animator->SetBool(kShowParameter, !animator->GetBool(kShowParameter));
}

void GenericUI::PlayAnim(const engine::Ref<engine::Animator>& animator, const std::string& parameter) {
    animator->SetBool(parameter, true);
}

void GenericUI::PlayAnim(const engine::Ref<engine::Animator>& animator, const std::string& parameter, bool value) {
    animator->SetBool(parameter, value);
}

void GenericUI::StopAnim(const engine::Ref<engine::Animator>& animator, const std::string& parameter) {
    animator->SetBool(parameter, false);
}

void GenericUI::NameToggle(const engine::Ref<engine::Animator>& animator, const std::string& parameter) {
    animator->SetBool(parameter, !animator->GetBool(parameter));
}

void GenericUI::TriggerAnim(const engine::Ref<engine::Animator>& animator, const std::string& trigger) { animator->SetTrigger(trigger); }

void GenericUI::ChangeText(const engine::Ref<engine::Text>& text, const std::string& value) { text->text = value; }

void GenericUI::ChangeTextFormat(const engine::Ref<engine::Text>& text, const std::string& number, const std::string& suffix) {
    // Dereferencing first makes an empty reference fail before the number is parsed, so it is
    // reported even when the number is bad too.
    engine::Text& widget = *text;
    std::string formatted = FormatMoney(ParseNumber(number));  // throws before the widget changes
    widget.text = formatted + suffix;
}

void GenericUI::ChangeTextFormat(const engine::Ref<engine::Text>& text, const std::string& number, const std::string& prefix,
                                 const std::string& postfix) {
    engine::Text& widget = *text;
    std::string formatted = FormatMoney(ParseNumber(number));
    widget.text = prefix + formatted + postfix;
}

void GenericUI::UpdateFillAmount(const engine::Ref<engine::Image>& image, float value) { image->fillAmount = value; }

void GenericUI::SetSprite(const engine::Ref<engine::Image>& image, const engine::Ref<engine::Asset>& sprite) { image->sprite = sprite; }

std::string GenericUI::FormatMoney(double value) {
    auto text = Utility::FormatK(value, "N0", 1000, 1000, false, true);
    // With no text from the formatter, ChangeTextFormat shows just the affixes.
    return text ? std::string(*text) : std::string();
}

double GenericUI::ParseNumber(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    // from_chars accepts a minus but no plus, so one leading plus is skipped by hand: " +5 " gives
    // 5.
    if (b < e && text[b] == '+') ++b;
    double v = 0;
    auto [ptr, ec] = std::from_chars(text.data() + b, text.data() + e, v);
    // The whole text must be used up: "1,000" stops at the comma and "12a" at the letter, and both
    // throw, as do blank text and numbers outside the range of double.
    if (b == e || ec != std::errc() || ptr != text.data() + e)
        throw std::invalid_argument("Input string was not in a correct format: '" + text + "'");
    return v;
}
