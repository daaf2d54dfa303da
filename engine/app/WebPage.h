#pragma once
// What the web build tells the page around it: the one error line shown over the canvas, and
// values a test or the shell reads from window.tapstory.
#include <string>

namespace engine {

class WebPage {
public:
    // One clear line on the page instead of a blank canvas.
    static void ShowError(const std::string& text);
    // window.tapstory[key] = value (a number).
    static void SetNumber(const std::string& key, double value);
    // window.tapstory[key] = value (a text).
    static void SetText(const std::string& key, const std::string& value);
};

}  // namespace engine
