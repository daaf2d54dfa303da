#pragma once
// Writes each swipe the engine detects into a text widget: "Swipe Left (-300, 20)".
#include <string>

#include "engine/core/TypeInfo.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/ui/Text.h"

class SwipeLogText : public engine::Script {
    ENGINE_SCRIPT(SwipeLogText)
public:
    engine::Ref<engine::Text> text;
    std::string prefix = "Swipe";
    int count = 0;  // swipes heard

    void OnCreate() override;

    static void Describe(engine::TypeBuilder<SwipeLogText>& t);
};
