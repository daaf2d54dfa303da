/*
 * Shows a merchant and starts its walk when the node is enabled, and gives the path script a
 * callback that does both again. The first update after enabling replays only the walk, so the
 * merchant already set stays.
 */
#include "game/shop/MercantDummy.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "game/motion/RepeatMoveScript.h"
#include "game/shop/Mercant.h"

ENGINE_REGISTER_SCRIPT(MercantDummy)

void MercantDummy::Describe(engine::TypeBuilder<MercantDummy>& t) {
    t.Field("mercant", &MercantDummy::mercant);
    t.Field("repeatMoveScript", &MercantDummy::repeatMoveScript);
    t.Field("level", &MercantDummy::level);
}

void MercantDummy::ShowAndWalk() {
    if (Mercant* m = mercant.get()) {
        m->SetMercant(level);
        m->PlayWalk();
    }
}

void MercantDummy::OnEnable() {
    if (!mercant || !repeatMoveScript) {
        engine::Log::Error("MercantDummy: " + node().Path() + ": set mercant and repeatMoveScript");
        return;
    }
    ShowAndWalk();
    replayWalk_ = true;
    // The callback looks the Ref up on each call, so it does nothing once the Ref no longer
    // resolves.
    engine::Ref<MercantDummy> self(this);
    repeatMoveScript->Run([self] {
        if (MercantDummy* d = self.get()) d->ShowAndWalk();
    });
}

void MercantDummy::OnUpdate() {
    if (!replayWalk_) return;
    replayWalk_ = false;
    if (Mercant* m = mercant.get()) m->PlayWalk();
}
