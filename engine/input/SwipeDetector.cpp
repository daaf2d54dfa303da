/*
 * Pairs each press with the release that follows it and turns a far and fast enough pair into a
 * call to the handlers. RunPhase reads the latched edges, Press stores where and when the drag
 * began, and Release classifies it against settings. The order of Press and Release matters,
 * because both work on the same drag fields.
 */
#include "engine/input/SwipeDetector.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

// After every other frame-begin system: the latch has run before any of them.
ENGINE_SYSTEM(SwipeDetector, 900);

std::string_view SwipeDirectionName(SwipeDirection d) {
    switch (d) {
        case SwipeDirection::Left:
            return "Left";
        case SwipeDirection::Right:
            return "Right";
        case SwipeDirection::Up:
            return "Up";
        case SwipeDirection::Down:
            return "Down";
    }
    return "Right";
}

SwipeDetector::SwipeDetector(Engine&) {}

SwipeDetector* SwipeDetector::Current() {
    if (!Engine::HasCurrent()) return nullptr;
    return Engine::Current().GetSystem<SwipeDetector>();
}

// An empty handler is dropped, and so is one added while no engine runs.
void SwipeDetector::AddSwipeHandler(Handler handler) {
    if (!handler) return;
    if (SwipeDetector* d = Current()) d->handlers_.push_back(std::move(handler));
}

bool SwipeDetector::Classify(Vec2 start, Vec2 end, float duration, const SwipeSettings& s, Swipe& out) {
    Vec2 delta = end - start;
    if (glm::length(delta) < s.minDistance || duration > s.maxDuration) return false;
    out.delta = delta;
    out.start = start;
    out.end = end;
    out.duration = duration;
    // A delta of (-120, 90) has length 150, and 120 >= 90 picks x, so the result is Left.
    if (std::fabs(delta.x) >= std::fabs(delta.y)) out.direction = delta.x < 0 ? SwipeDirection::Left : SwipeDirection::Right;
    else out.direction = delta.y < 0 ? SwipeDirection::Down : SwipeDirection::Up;
    return true;
}

void SwipeDetector::RunPhase(Phase p) {
    if (p != Phase::FrameBegin) return;
    const bool down = Input::GetMouseButtonDown(), up = Input::GetMouseButtonUp();
    if (!down && !up) return;
    const double now = Time::unscaledTime();
    if (down && up) {
        // Both in one frame: still held means the old press ended and a new one began;
        // otherwise this frame's press was also released in it.
        if (Input::GetMouseButton()) {
            // Release goes first because Press would overwrite the start and time of the drag that
            // is ending.
            Release(Input::releasePosition(), now);
            Press(Input::pressPosition(), now);
        } else {
            // Here Release first would find no drag and leave the new one open. Both share one
            // time, so the duration is 0.
            Press(Input::pressPosition(), now);
            Release(Input::releasePosition(), now);
        }
    } else if (down) {
        Press(Input::pressPosition(), now);
    } else {
        Release(Input::releasePosition(), now);
    }
}

void SwipeDetector::Press(Vec2 at, double now) {
    dragging_ = true;
    start_ = at;
    startTime_ = now;
}

void SwipeDetector::Release(Vec2 at, double now) {
    if (!dragging_) return;
    dragging_ = false;
    Swipe s;
    // Subtracts in double before narrowing, so short durations stay exact even when the clock is
    // large.
    if (!Classify(start_, at, static_cast<float>(now - startTime_), settings, s)) return;
    // Stored before the handlers run, so lastSwipe already gives this swipe inside them.
    last_ = s;
    haveLast_ = true;
    // A handler may add another; those hear the next swipe.
    const size_t n = handlers_.size();
    for (size_t i = 0; i < n; ++i) {
        try {
            handlers_[i](s.direction, s.delta);
        } catch (const std::exception& e) { Engine::ReportError(nullptr, "a swipe handler", e.what()); }
    }
}

}  // namespace engine
