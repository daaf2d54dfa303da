#pragma once
// A label: its string is laid out inside the rectangle by the renderer.
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Graphic {
    ENGINE_SCRIPT(Text)
public:
    std::string text;
    int fontSize = 40;  // canvas units (pixels at scale factor 1)
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;       // break lines at the rectangle's width; false lets them overflow
    bool richText = true;   // colour tags may be drawn or stripped; the string keeps them
    float lineSpacing = 1;  // multiple of the font's line height
    std::string font;       // TrueType file; empty: the engine's default font

    static void Describe(TypeBuilder<Text>& t);
};

}  // namespace engine
