/*
 * Turns a rise of the money balance into effects: Play notes the balance and defers a comparison,
 * and Show places the label and the coins through EffectsManager.
 */
#include "game/fx/RewardEffects.h"

#include "engine/content/ScriptType.h"
#include "engine/ui/RectTransform.h"
#include "game/core/CoroutineActions.h"
#include "game/data/MainData.h"
#include "game/fx/EffectsManager.h"

ENGINE_REGISTER_SCRIPT(RewardEffects)

void RewardEffects::Describe(engine::TypeBuilder<RewardEffects>& t) {
    t.Field("labelAnchor", &RewardEffects::labelAnchor);
    t.Field("labelOffset", &RewardEffects::labelOffset);
    t.Field("labelTime", &RewardEffects::labelTime);
    t.Field("labelSpeed", &RewardEffects::labelSpeed);
    t.Field("coinBurst", &RewardEffects::coinBurst);
    t.Op("Play", &RewardEffects::Play);
}

void RewardEffects::Play() {
    MainData* data = MainData::Instance();
    if (!data) return;
    const double before = data->money;
    // The script may be gone when the deferred check runs, so the lambda holds a Ref and tests it.
    engine::Ref<RewardEffects> self(this);
    CoroutineActions::ExecuteAction(0, [self, before] {
        MainData* d = MainData::Instance();
        // With 100 before and 150 after, Show gets 50; an equal or lower balance shows nothing.
        if (self && d && d->money > before) self->Show(d->money - before);
    });
}

void RewardEffects::Show(double amount) {
    EffectsManager* fx = EffectsManager::Instance();
    if (!fx) return;
    // The label's parent is an overlay canvas, whose world units are screen pixels.
    engine::Vec2 at{0, 0};
    if (auto* rt = labelAnchor ? labelAnchor->GetScript<engine::RectTransform>() : nullptr) {
        const engine::Rect r = rt->screenRect();
        at = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    // Without an anchor rect the offset counts from screen position 0, 0.
    fx->SpawnOldMoneyEffect({at.x + labelOffset.x, at.y + labelOffset.y, 0}, amount, labelTime, labelSpeed);
    if (coinBurst) fx->SpawnMoneyEffect3D();
}
