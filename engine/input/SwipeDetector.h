#pragma once
// Swipe gestures of the primary pointer: a press and its release that moved far enough, fast
// enough. It reads the same per-frame pointer snapshot that scripts see (fed by the window's
// mouse and touch, the headless driver and tests' injected input), at the start of each frame
// after the input latch, and calls every registered handler once per swipe.
//
// A drag starts at the press and ends at the release. It is a swipe when the straight distance
// from start to end is at least minDistance pixels and the press lasted at most maxDuration
// seconds of unscaled time. The direction is the axis with the larger movement (ties go to the
// horizontal); delta is end minus start, in pixels with the origin at the bottom left, so Up
// is +y.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/System.h"

namespace engine {

enum class SwipeDirection { Left, Right, Up, Down };
std::string_view SwipeDirectionName(SwipeDirection d);

struct Swipe {
    SwipeDirection direction = SwipeDirection::Right;
    Vec2 delta{0, 0};  // pixels, end - start
    Vec2 start{0, 0}, end{0, 0};
    float duration = 0;  // seconds from press to release
};

struct SwipeSettings {
    float minDistance = 80;    // pixels
    float maxDuration = 1.0f;  // seconds; longer holds are drags, not swipes
};

class SwipeDetector : public System {
public:
    using Handler = std::function<void(SwipeDirection, Vec2 delta)>;

    explicit SwipeDetector(Engine& engine);
    // The current engine's detector; null when no engine runs.
    static SwipeDetector* Current();

    // Adds a handler for every later swipe of the current engine; handlers are kept for the
    // engine's life (there is no removal), so a handler that captures a script guards itself.
    static void AddSwipeHandler(Handler handler);

    SwipeSettings settings;
    bool dragging() const { return dragging_; }
    // The last swipe reported (for tools and tests); none before the first.
    const Swipe* lastSwipe() const { return haveLast_ ? &last_ : nullptr; }

    // Classifies a finished drag; false when it is too short or too slow.
    static bool Classify(Vec2 start, Vec2 end, float duration, const SwipeSettings& s, Swipe& out);

    void RunPhase(Phase p) override;

private:
    void Press(Vec2 at, double now);
    void Release(Vec2 at, double now);

    std::vector<Handler> handlers_;
    bool dragging_ = false;
    Vec2 start_{0, 0};
    double startTime_ = 0;
    Swipe last_;
    bool haveLast_ = false;
};

}  // namespace engine
