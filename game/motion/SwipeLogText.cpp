/*
 * Subscribes to the swipe detector on creation, then counts swipes and shows the latest one. The
 * handler checks its Ref on each swipe, so nothing happens once the script is gone or while it is
 * inactive.
 */
#include "game/motion/SwipeLogText.h"

#include <fmt/format.h>

#include "engine/content/ScriptType.h"
#include "engine/input/SwipeDetector.h"

ENGINE_REGISTER_SCRIPT(SwipeLogText)

void SwipeLogText::Describe(engine::TypeBuilder<SwipeLogText>& t) {
    t.Field("text", &SwipeLogText::text);
    t.Field("prefix", &SwipeLogText::prefix);
}

void SwipeLogText::OnCreate() {
    engine::Ref<SwipeLogText> self(this);
    engine::SwipeDetector::AddSwipeHandler([self](engine::SwipeDirection d, engine::Vec2 delta) {
        SwipeLogText* s = self.get();
        if (!s || !s->isActiveAndEnabled()) return;
        // Counted even when no text widget is set.
        ++s->count;
        if (s->text) s->text->text = fmt::format("{} {} ({:.0f}, {:.0f})", s->prefix, engine::SwipeDirectionName(d), delta.x, delta.y);
    });
}
