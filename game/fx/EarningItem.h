#pragma once
// The earnings pop-up: shows the amount in its short form (no sign), plays "Show" and is gone
// 1 second later, whatever its animation.
#include "engine/anim/Animator.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Text.h"

class EarningItem : public engine::Script {
    ENGINE_SCRIPT(EarningItem)
public:
    static constexpr float kLifetime = 1;

    engine::Ref<engine::Text> earnText;
    engine::Ref<engine::Animator> animator;

    void SetAndShow(double moneyEarn);

    static void Describe(engine::TypeBuilder<EarningItem>& t);
};
