#pragma once
// Static helpers that show and hide panels through their animation controllers and write
// widget values. Panels are shown and hidden only through the bool "IsShow".
//
// An empty reference is not guarded: using it throws engine::MissingReference, which the
// frame loop logs against the calling script.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class GenericUI {
public:
    static constexpr const char* kShowParameter = "IsShow";

    static void Show(const engine::Ref<engine::Animator>& animator);
    static void Hide(const engine::Ref<engine::Animator>& animator);
    static void ShowToggle(const engine::Ref<engine::Animator>& animator);
    static void PlayAnim(const engine::Ref<engine::Animator>& animator, const std::string& parameter);
    static void PlayAnim(const engine::Ref<engine::Animator>& animator, const std::string& parameter, bool value);
    static void StopAnim(const engine::Ref<engine::Animator>& animator, const std::string& parameter);
    static void NameToggle(const engine::Ref<engine::Animator>& animator, const std::string& parameter);
    static void TriggerAnim(const engine::Ref<engine::Animator>& animator, const std::string& trigger);

    static void ChangeText(const engine::Ref<engine::Text>& text, const std::string& value);
    // The number text is parsed as a decimal and shown through Utility::FormatK with the game's
    // usual money arguments. A text that is no number throws std::invalid_argument and leaves
    // the widget as it was.
    static void ChangeTextFormat(const engine::Ref<engine::Text>& text, const std::string& number, const std::string& suffix);
    static void ChangeTextFormat(const engine::Ref<engine::Text>& text, const std::string& number, const std::string& prefix,
                                 const std::string& postfix);

    static void UpdateFillAmount(const engine::Ref<engine::Image>& image, float value);
    static void SetSprite(const engine::Ref<engine::Image>& image, const engine::Ref<engine::Asset>& sprite);

    // The money form every widget uses: FormatK(value, "N0", 1000, 1000, false, true), or the
    // empty text when the formatter gives none.
    static std::string FormatMoney(double value);
    // Strict decimal parse (surrounding blanks allowed); throws std::invalid_argument.
    static double ParseNumber(const std::string& text);
};
