/*
 * Plays a tap effect on request while _enabled is set.
 */
#include "game/minigames/HandTap.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT(HandTap)

void HandTap::Describe(engine::TypeBuilder<HandTap>& t) {
    t.Field("_enabled", &HandTap::_enabled);
    t.Field("_fingerTapEffect", &HandTap::_fingerTapEffect);
    t.Field("_bellyTapEffect", &HandTap::_bellyTapEffect);
    t.Op("PlayFingerTapEffect", &HandTap::PlayFingerTapEffect);
    t.Op("PlayBellyTapEffect", &HandTap::PlayBellyTapEffect);
}

void HandTap::PlayFingerTapEffect() {
    // The Ref is not touched while _enabled is off, so the effect may stay unbound on such a hand.
    if (_enabled) _fingerTapEffect->Play();
}

void HandTap::PlayBellyTapEffect() {
    if (_enabled) _bellyTapEffect->Play();
}
