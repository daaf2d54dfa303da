/*
 * Polls the cached number each frame and moves the displayed amount part of the way, starting from
 * 0. Step takes target and time as arguments and carries its progress in curValue.
 */
#include "game/ui/SetValueWithAnim.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Time.h"
#include "game/data/CacheUtil.h"
#include "game/ui/GenericUI.h"

ENGINE_REGISTER_SCRIPT(SetValueWithAnim)

void SetValueWithAnim::Describe(engine::TypeBuilder<SetValueWithAnim>& t) {
    t.Field("valueName", &SetValueWithAnim::valueName);
    t.Field("valueText", &SetValueWithAnim::valueText);
    t.Field("animSpeed", &SetValueWithAnim::animSpeed);
}

void SetValueWithAnim::OnStart() { curValue = 0; }

void SetValueWithAnim::OnUpdate() { Step(CacheUtil::Get(valueName, 0.0), engine::Time::deltaTime()); }

void SetValueWithAnim::Step(double target, double dt) {
    if (target == curValue) return;
    const double speed = animSpeed;
    // Both branches move by gap x speed x dt: from 0 towards 100 at speed 0.1 and dt 0.5, the
    // steps reach 5, then 9.75.
    if (target < curValue) currentValue = curValue - speed * dt * (curValue - target);
    else currentValue = curValue + (target - curValue) * speed * dt;
    if (valueText) valueText->text = GenericUI::FormatMoney(currentValue);
    curValue = currentValue;
}
