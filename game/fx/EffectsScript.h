#pragma once
// The floating amount label: "+" and the amount's short form; it rises along world up and is
// destroyed existTime seconds after SetUp.
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Text.h"

class EffectsScript : public engine::Script {
    ENGINE_SCRIPT(EffectsScript)
public:
    float existTime = 1;   // seconds
    float moveSpeed = 50;  // units per second (pixels on an overlay canvas)
    engine::Ref<engine::Text> moneyText;

    void SetUp(double money, float existTime, float moveSpeed);
    void OnUpdate() override;

    static void Describe(engine::TypeBuilder<EffectsScript>& t);
};
