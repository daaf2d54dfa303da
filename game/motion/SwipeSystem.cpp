/*
 * Forwards detected swipes to a debug log line. Initialize must run first, since it connects the
 * detector to OnSwipe.
 */
#include "game/motion/SwipeSystem.h"

#include "engine/content/ScriptType.h"

#include <fmt/format.h>

ENGINE_REGISTER_SCRIPT(SwipeSystem)

void SwipeSystem::Describe(engine::TypeBuilder<SwipeSystem>& t) { t.Field("isListeningSwipes", &SwipeSystem::isListeningSwipes); }

void SwipeSystem::Initialize() {
    // The handler goes through a Ref rather than a bare this, so a swipe finding no script is
    // ignored.
    engine::Ref<SwipeSystem> self(this);
    engine::SwipeDetector::AddSwipeHandler([self](engine::SwipeDirection d, engine::Vec2 delta) {
        if (SwipeSystem* s = self.get()) s->OnSwipe(d, delta);
    });
    SetEnabled(true);
}

void SwipeSystem::OnSwipe(engine::SwipeDirection direction, engine::Vec2 delta) {
    if (!isListeningSwipes || !isDebug) return;
    DLOG("SwipeSystem.DebugEnabled dir:{0} vel:{1}", std::string(engine::SwipeDirectionName(direction)),
         fmt::format("({:.1f}, {:.1f})", delta.x, delta.y));
}
