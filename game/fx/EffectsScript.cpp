/*
 * SetUp stores the speed, writes the text and sets the destroy delay; OnUpdate then lifts the
 * label by speed times frame time, so 50 units per second for 1 s gives about 50 units.
 */
#include "game/fx/EffectsScript.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "game/data/Utility.h"

ENGINE_REGISTER_SCRIPT(EffectsScript)

namespace {
// If FormatK gives no result this is empty, and the label shows just the plus sign.
std::string ShortForm(double money) { return Utility::FormatK(money, "N0", 1000, 1000, false, true).value_or(""); }
}  // namespace

void EffectsScript::Describe(engine::TypeBuilder<EffectsScript>& t) {
    t.Field("existTime", &EffectsScript::existTime);
    t.Field("moveSpeed", &EffectsScript::moveSpeed);
    t.Field("moneyText", &EffectsScript::moneyText);
}

void EffectsScript::SetUp(double money, float time, float speed) {
    existTime = time;
    moveSpeed = speed;
    if (moneyText) moneyText->text = "+" + ShortForm(money);
    engine::Destroy(&node(), existTime);
}

void EffectsScript::OnUpdate() { transform().Translate(engine::Vec3(0, 1, 0) * (moveSpeed * engine::Time::deltaTime())); }
