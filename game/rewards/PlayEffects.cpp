/*
 * Turns upgrades, timed bonuses and the tap boost into the factors that play uses. PushRate
 * multiplies ClipSpeed by TapFactor and adds the tap boost on top. Values are worked out from the
 * live singletons at each call, and without a PlayEffects instance the factors are 1, auto tap is
 * off and its delay is 0.
 */
#include "game/rewards/PlayEffects.h"

#include <algorithm>

#include "engine/content/ScriptType.h"
#include "game/data/MainData.h"
#include "game/rewards/BonusController.h"
#include "game/rewards/ClickBoost.h"

ENGINE_REGISTER_SCRIPT(PlayEffects)

void PlayEffects::Describe(engine::TypeBuilder<PlayEffects>& t) {
    t.Field("netTapGain", &PlayEffects::netTapGain).Range(0, 10);
    // Must not go below 1, the lower bound of the clamp in TapFactor, since std::clamp needs
    // ordered bounds.
    t.Field("maxNetTapFactor", &PlayEffects::maxNetTapFactor).Range(1, 20);
    t.Field("boostTapFactor", &PlayEffects::boostTapFactor).Range(1, 20);
    t.Field("tapBoostPushFactor", &PlayEffects::tapBoostPushFactor).Range(1, 20);
    t.Field("autoTapDelay", &PlayEffects::autoTapDelay).Range(0, 60);
}

namespace {
bool BonusActive(BonusType type) {
    BonusController* bonuses = BonusController::Instance();
    return bonuses && bonuses->IsActive(type);
}
}  // namespace

float PlayEffects::ClipSpeed() {
    MainData* data = MainData::Instance();
    if (!data || !Instance()) return 1;
    return data->moveEffect() / MainData::MoveEffectAt(0);
}

float PlayEffects::TapFactor() {
    PlayEffects* fx = Instance();
    if (!fx) return 1;
    float factor = 1;
    if (MainData* data = MainData::Instance(); data && data->netUpgradeLevel > 0) {
        // The gain over level 0: an effect 1.5 times the base gives 0.5, which a netTapGain of 2
        // turns into a factor of 2.
        const float gained = data->netEffect() / MainData::NetEffectAt(0) - 1;
        factor = std::clamp(1 + fx->netTapGain * gained, 1.0f, fx->maxNetTapFactor);
    }
    // Boost and Vip together count once. This comes after the clamp, so a net factor capped at 3
    // with a boostTapFactor of 2 gives 6.
    if (BonusActive(BonusType::Boost) || BonusActive(BonusType::Vip)) factor *= fx->boostTapFactor;
    return factor;
}

bool PlayEffects::AutoTaps() { return Instance() && (BonusActive(BonusType::AutoClick) || BonusActive(BonusType::Vip)); }

float PlayEffects::AutoTapDelay() {
    PlayEffects* fx = Instance();
    return fx ? fx->autoTapDelay : 0;
}

float PlayEffects::PushRate(float tappedAt) {
    PlayEffects* fx = Instance();
    if (!fx) return 1;
    float rate = ClipSpeed() * TapFactor();
    // The comparison is strict: for a tappedAt of 5.0, a tap at 5.0 adds nothing, while one at 5.2
    // does as long as the boost is on.
    if (ClickBoost* boost = ClickBoost::Instance(); boost && boost->isActivated && boost->lastTapTime > tappedAt)
        rate *= fx->tapBoostPushFactor;
    return rate;
}
