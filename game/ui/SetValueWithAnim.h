#pragma once
// A text that counts smoothly towards a stored number (the money balance, for one): each frame
// it closes the fraction animSpeed x frame time of the gap, so it slows as it nears the value.
#include <string>

#include "engine/core/TypeInfo.h"
#include "engine/ui/Text.h"

class SetValueWithAnim : public engine::Script {
    ENGINE_SCRIPT(SetValueWithAnim)
public:
    std::string valueName;                // key of the stored double (default 0)
    engine::Ref<engine::Text> valueText;  // optional
    float animSpeed = 0.1f;               // per second, fraction of the remaining gap
    double currentValue = 0;              // shown value
    double curValue = 0;                  // value of the previous frame

    void OnStart() override;
    void OnUpdate() override;
    // One count step towards target over dt seconds.
    void Step(double target, double dt);

    static void Describe(engine::TypeBuilder<SetValueWithAnim>& t);
};
