/*
 * Plays pointer input through real engine frames and checks which swipes the detector reports. The
 * fixture registers a handler that appends what it hears to a vector, and Drag produces the press,
 * the moves and the release. The tests compare direction and delta with that vector, then cover
 * drags that must stay silent, several events in one frame and a handler that throws.
 */
#include "engine/input/SwipeDetector.h"

#include <vector>

#include "support/TestEngine.h"

namespace {

using engine::SwipeDirection;
using engine::Vec2;

class SwipeDetectorTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::SwipeDetector::AddSwipeHandler([this](SwipeDirection d, Vec2 delta) { heard.push_back({d, delta}); });
    }
    // Press, move over `frames` frames, release.
    void Drag(Vec2 from, Vec2 to, int frames = 6) {
        engine::Input::InjectPointerDown(from);
        eng->RunFrame();
        for (int i = 1; i < frames; ++i) {
            // With 6 frames the moves stop at 5/6 of the way, so a delta equal to to - from proves
            // that the release position counts.
            engine::Input::InjectPointerMove(from + (to - from) * (static_cast<float>(i) / frames));
            eng->RunFrame();
        }
        engine::Input::InjectPointerUp(to);
        eng->RunFrame();
    }
    struct Heard {
        SwipeDirection dir;
        Vec2 delta;
    };
    std::vector<Heard> heard;
};

TEST_F(SwipeDetectorTest, EachDirectionFromInjectedDrags) {
    struct Case {
        const char* name;
        Vec2 from, to;
        SwipeDirection dir;
    };
    // The axis with the larger movement decides: (-300, 40) is left, (20, 600) is up.
    const Case cases[] = {
        {"left", {500, 900}, {200, 940}, SwipeDirection::Left},
        {"right", {300, 900}, {700, 850}, SwipeDirection::Right},
        {"up (origin bottom-left)", {540, 500}, {560, 1100}, SwipeDirection::Up},
        {"down", {540, 1100}, {500, 600}, SwipeDirection::Down},
        {"diagonal tie goes horizontal", {100, 100}, {300, 300}, SwipeDirection::Right},
    };
    for (const Case& c : cases) {
        heard.clear();
        Drag(c.from, c.to);
        // Stops here on an empty vector, since heard[0] is read next.
        ASSERT_EQ(heard.size(), 1u) << c.name;
        EXPECT_EQ(heard[0].dir, c.dir) << c.name << ": got " << engine::SwipeDirectionName(heard[0].dir);
        EXPECT_EQ(heard[0].delta, c.to - c.from) << c.name;
    }
}

TEST_F(SwipeDetectorTest, ShortSlowAndTapsAreNoSwipes) {
    Tap({100, 100});
    Drag({100, 100}, {140, 110});      // 41 px: below the distance threshold
    Drag({100, 100}, {600, 100}, 80);  // 80 frames at 1/60 s: longer than a second
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(engine::SwipeDetector::Current()->dragging());

    // Press and release inside one frame still count.
    engine::Input::InjectPointerDown({100, 100});
    engine::Input::InjectPointerUp({400, 100});
    eng->RunFrame();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].dir, SwipeDirection::Right);
}

TEST_F(SwipeDetectorTest, AReleaseAndANewPressInOneFrameEndTheOldDragFirst) {
    // Looking only at the pointer's state after the frame would show it still down at (700, 700)
    // and lose the downward swipe.
    engine::Input::InjectPointerDown({100, 500});
    eng->RunFrame();
    engine::Input::InjectPointerUp({100, 100});    // the old press ends downwards...
    engine::Input::InjectPointerDown({700, 700});  // ...and a new one starts
    eng->RunFrame();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].dir, SwipeDirection::Down);
    EXPECT_TRUE(engine::SwipeDetector::Current()->dragging());
    engine::Input::InjectPointerUp({200, 700});
    eng->RunFrame();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].dir, SwipeDirection::Left);
}

TEST_F(SwipeDetectorTest, AThrowingHandlerIsReportedAndTheOthersStillHear) {
    // Registered between the fixture's handler and the counting one, so whichever end the calls
    // start from, a handler still has to be reached after the throw.
    engine::SwipeDetector::AddSwipeHandler([](SwipeDirection, Vec2) { throw std::runtime_error("boom"); });
    int after = 0;
    engine::SwipeDetector::AddSwipeHandler([&](SwipeDirection, Vec2) { ++after; });
    Drag({100, 100}, {600, 100});
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "boom"));
}

}  // namespace
