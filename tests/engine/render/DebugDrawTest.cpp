/*
 * Checks that debug lines reach the screen only while they are wanted, by counting pixels of each
 * line's colour over a black background. The lines come from game code, a Utility call or a
 * LevelLocation with its gizmo on, and each source has its own gate: a class switch for the first,
 * the open inspector for the second. Both gates are set through static calls, so each test first
 * checks that nothing shows with its gate shut and only then opens it.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/core/DebugSwitches.h"
#include "engine/render/DebugDraw.h"
#include "game/data/Utility.h"
#include "game/flow/LevelLocation.h"

namespace {

using engine::Color;

class DebugDrawTest : public render_test::RenderTest {
protected:
    int Count(Color want) {
        return CountScreen(0, 0, W, H, [&](Color c) { return render_test::Near(c, want, 0.1f); });
    }
};

TEST_F(DebugDrawTest, DrawPlaneShowsFiveSecondsOnlyWhenItsClassIsWatched) {
    AddCamera({0, 0, -5}, {0, 0, 0, 1});
    // Closed inspector, switch off: nothing is kept, nothing drawn.
    Utility::DrawPlane({0, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(engine::DebugDraw::Live(engine::Time::timeAsDouble()).empty());

    ASSERT_TRUE(engine::DebugSwitches::Enable("Utility"));
    Utility::DrawPlane({0, 0, 0}, {0, 1, 0});  // red up the screen, blue across it
    Frames(1);
    EXPECT_GT(Count({1, 0, 0, 1}), 20);
    EXPECT_GT(Count({0, 0, 1, 1}), 20);
    // One frame is already drawn, so frames - 2 more stop just short of 5 s, and the four after
    // that go past it. The margin also absorbs the fraction lost in the cast.
    const int frames = static_cast<int>(5.0 / dt);
    Frames(frames - 2);
    EXPECT_GT(Count({1, 0, 0, 1}), 20) << "still shown just before 5 s";
    Frames(4);
    EXPECT_EQ(Count({1, 0, 0, 1}), 0) << "gone after 5 s";
    EXPECT_EQ(Count({0, 0, 1, 1}), 0);
}

TEST_F(DebugDrawTest, LocationPathsAreGreenAndRedWithTheGizmoOnAndTheInspectorOpen) {
    AddCamera({0, 0, -5}, {0, 0, 0, 1});
    engine::Node* loc = AddNode("Location");
    auto* location = loc->AddScript<LevelLocation>();
    auto point = [&](const char* name, engine::Vec3 p) {
        engine::Node* n = AddNode(name, loc);
        n->transform.SetLocalPosition(p);
        return engine::Ref<engine::Node>(n);
    };
    location->enterMercantPoints = {point("In0", {-1.5f, -1, 0}), point("In1", {-1.5f, 1, 0})};
    location->exitMercantPoints = {point("Out0", {1.5f, 1, 0}), point("Out1", {1.5f, -1, 0})};
    location->isShowGizmo = true;
    Frames(1);
    EXPECT_EQ(Count({0, 1, 0, 1}), 0) << "the inspector is closed";

    engine::DebugDraw::SetInspectorOpen(true);
    Frames(1);
    // Each colour is counted only in its own half, since the enter points sit at x = -1.5 and the
    // exit points at 1.5. Swapped colours would fail.
    const int green = CountScreen(0, 0, W / 2, H, [](Color c) { return render_test::Near(c, {0, 1, 0, 1}, 0.1f); });
    const int red = CountScreen(W / 2, 0, W, H, [](Color c) { return render_test::Near(c, {1, 0, 0, 1}, 0.1f); });
    EXPECT_GT(green, 20) << "the enter path on the left";
    EXPECT_GT(red, 20) << "the exit path on the right";

    location->isShowGizmo = false;
    Frames(1);
    EXPECT_EQ(Count({0, 1, 0, 1}), 0) << "lines of 0 s last one frame";
}

}  // namespace
