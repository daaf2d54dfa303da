#pragma once
// A designer's advert timer with no behaviour: its per-frame step does nothing.
#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"

class MinuteAds : public engine::Script {
    ENGINE_SCRIPT(MinuteAds)
public:
    float adTime = 60;  // seconds; read by nothing

    void OnUpdate() override {}
    static void Describe(engine::TypeBuilder<MinuteAds>& t);

private:
    float timer = 0;
};
