/*
 * Drives the move system with a fixed step of 0.25 s, so that expectations can be counted in whole
 * frames. A test registers requests on moves, lets Frames run the passes, then reads the
 * transform, the callback counters or the system's own request lists. A timed move reaches its end
 * in one pass and is called back and removed in the next, so frame counts often include one extra.
 * The RepeatMoveScript tests reuse the same fixture, because that script registers its walks with
 * the same system.
 */
#include "game/motion/IndependedMoveSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "game/motion/RepeatMoveScript.h"
#include "support/TestEngine.h"

namespace {

using engine::Vec3;

// Compares by distance with an absolute tolerance, because stepped and rotated positions carry
// float rounding. Tests that need an untouched or snapped position compare with == instead.
MATCHER_P(Near, expected, "") { return glm::length(arg - expected) < 1e-4f; }

class IndependedMoveSystemTest : public testing_support::EngineTest {
protected:
    // 0.25 is exact in binary, so four frames add up to exactly 1 s; changing it invalidates the
    // frame counts and positions below.
    IndependedMoveSystemTest() { dt = 0.25; }
    void SetUp() override {
        // The base set-up has to come first, since AddNode needs the engine and scene it prepares.
        EngineTest::SetUp();
        moves = AddNode("Moves")->AddScript<IndependedMoveSystem>();
        walker = AddNode("Walker");
    }
    Vec3 Pos() const { return walker->transform.position(); }
    IndependedMoveSystem* moves = nullptr;
    engine::Node* walker = nullptr;
};

TEST_F(IndependedMoveSystemTest, AMoveLandsOnItsEndAndCallsBackInTheNextFrame) {
    int done = 0;
    moves->Move(walker, Vec3(4, 0, 0), 1.0f, false, [&] { ++done; });
    for (float x : {1.f, 2.f, 3.f, 4.f}) {
        Frames(1);
        EXPECT_THAT(Pos(), Near(Vec3(x, 0, 0)));
    }
    // The fourth frame has put the walker on its end, yet the callback is still pending.
    EXPECT_EQ(done, 0);
    Frames(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(moves->RequestCount(), 0u);
    // Further frames show that the finished request is gone and does not call back again.
    Frames(2);
    EXPECT_EQ(done, 1);
}

// Zero and negative durations behave alike: the request ends without writing the target position.
// Move and MoveLocal are different kinds, so neither replaces the other and both callbacks count.
TEST_F(IndependedMoveSystemTest, AZeroDurationMoveDoesNotMoveAndCallsBackInTheFirstPass) {
    int done = 0;
    moves->Move(walker, Vec3(9, 9, 9), 0, false, [&] { ++done; });
    moves->MoveLocal(walker, Vec3(9, 9, 9), -1, false, [&] { ++done; });
    Frames(1);
    EXPECT_EQ(done, 2);
    EXPECT_THAT(Pos(), Near(Vec3(0, 0, 0)));
}

TEST_F(IndependedMoveSystemTest, ANewRequestOfTheSameKindReinitialisesInPlaceAndDropsTheOldCallback) {
    engine::Node* other = AddNode("Other");
    int first = 0, second = 0, others = 0;
    moves->Move(walker, Vec3(4, 0, 0), 1.0f, false, [&] { ++first; });
    moves->Move(other, Vec3(0, 4, 0), 1.0f, false, [&] { ++others; });
    Frames(2);  // walker at x = 2
    moves->Move(walker, Vec3(2, 0, 2), 0.5f, false, [&] { ++second; });
    // Still two entries: the second Move on the walker overwrote its old request instead of adding
    // a third.
    ASSERT_EQ(moves->moveRequests.size(), 2u);
    EXPECT_EQ(moves->moveRequests[0].target.get(), walker);  // kept its place
    EXPECT_EQ(moves->moveRequests[0].elapsed, 0);
    // The start is read anew from where the walker stands, x = 2, not kept from the first request.
    EXPECT_THAT(moves->moveRequests[0].start, Near(Vec3(2, 0, 0)));
    // One frame is half of the new 0.5 s, so z is half of 2.
    Frames(1);
    EXPECT_THAT(Pos(), Near(Vec3(2, 0, 1)));
    // Covers the rest of both moves and the extra pass each needs for its callback.
    Frames(5);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(others, 1);
    EXPECT_THAT(Pos(), Near(Vec3(2, 0, 2)));
}

// The walker's callback adds a request while the pass is still running and finished requests are
// being removed. B, next in the list, must still be handled in that same pass.
TEST_F(IndependedMoveSystemTest, CallbacksMayChainMovesAndRemovalsSkipNothing) {
    engine::Node* b = AddNode("B");
    std::vector<std::string> order;
    moves->Move(walker, Vec3(1, 0, 0), 0, false, [&] {
        order.push_back("walker");
        moves->Move(walker, Vec3(0, 0, 5), 0.25f, false, [&] { order.push_back("walker again"); });
    });
    moves->Move(b, Vec3(1, 0, 0), 0, false, [&] { order.push_back("b"); });
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"walker", "b"}));
    EXPECT_THAT(Pos(), Near(Vec3(0, 0, 0)));  // the chained move starts next frame
    Frames(1);
    EXPECT_THAT(Pos(), Near(Vec3(0, 0, 5)));
    Frames(1);
    EXPECT_EQ(order.back(), "walker again");
}

// Three kinds of request share one target, and all must be dropped once it is destroyed. The eight
// frames are 2 s, longer than the 1 s the move and the rotation were given.
TEST_F(IndependedMoveSystemTest, ADestroyedTargetEndsWithoutItsCallback) {
    int done = 0;
    moves->Move(walker, Vec3(4, 0, 0), 1.0f, false, [&] { ++done; });
    moves->Rotate(walker, engine::math::FromEuler(Vec3(0, 90, 0)), 1.0f, true, [&] { ++done; });
    moves->DoRepeativeMove(walker, {Vec3(0, 0, 0), Vec3(1, 0, 0)}, 0.25f, {5, 5}, false, false, 0, [&] { ++done; });
    Frames(1);
    engine::Destroy(walker);
    Frames(8);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(moves->RequestCount(), 0u);
}

TEST_F(IndependedMoveSystemTest, MoveWithSpeedRefusesNonPositiveSpeeds) {
    moves->MoveWithSpeed(walker, Vec3(3, 0, 0), 0, false);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cant move with 0 or negative speed"));
    EXPECT_EQ(moves->RequestCount(), 0u);
    // 3 units at 6 units per second give the duration of 0.5 s.
    moves->MoveWithSpeed(walker, Vec3(3, 0, 0), 6, false);  // 0.5 s
    ASSERT_EQ(moves->moveRequests.size(), 1u);
    EXPECT_FLOAT_EQ(moves->moveRequests[0].duration, 0.5f);
    // A null target is ignored: the count stays at the one request made above.
    moves->MoveWithSpeed(nullptr, Vec3(3, 0, 0), 6, false);
    EXPECT_EQ(moves->RequestCount(), 1u);
}

TEST_F(IndependedMoveSystemTest, LocalMovesAndRotationsWorkInTheParentsSpace) {
    engine::Node* parent = AddNode("Parent");
    parent->transform.SetPosition(Vec3(10, 0, 0));
    parent->transform.SetEulerAngles(Vec3(0, 90, 0));
    engine::Node* child = AddNode("Child", parent);
    // Both requests end after two frames. Only the end pose is checked, so it does not matter that
    // the move is eased and the rotation is not.
    moves->MoveLocal(child, Vec3(0, 0, 2), 0.5f, true);
    moves->LocalRotate(child, engine::math::FromEuler(Vec3(0, 90, 0)), 0.5f, false);
    Frames(2);
    EXPECT_THAT(child->transform.localPosition(), Near(Vec3(0, 0, 2)));
    EXPECT_THAT(child->transform.position(), Near(Vec3(12, 0, 0)));  // local +z is world +x here
    // The parent's 90 degrees and the child's own 90 add up to 180, which turns forward to -z.
    EXPECT_THAT(child->transform.forward(), Near(Vec3(0, 0, -1)));
}

TEST_F(IndependedMoveSystemTest, SmoothMovesFollowTheCurve) {
    moves->Move(walker, Vec3(4, 0, 0), 1.0f, true);
    Frames(1);
    // The expected value comes from the system's own curve, so the curve may be retuned as long as
    // it starts slower than linear and ends at 1.
    EXPECT_NEAR(Pos().x, 4 * moves->smoothCurve.Evaluate(0.25f), 1e-4);
    EXPECT_LT(Pos().x, 1.0f);  // eased: slower than linear at the start
    Frames(3);
    EXPECT_THAT(Pos(), Near(Vec3(4, 0, 0)));
}

TEST_F(IndependedMoveSystemTest, GoPathFollowsPointsAtConstantSpeedAndSnapsWhenClose) {
    engine::Node* a = AddNode("A");
    a->transform.SetPosition(Vec3(2, 0, 0));
    engine::Node* b = AddNode("B");
    b->transform.SetPosition(Vec3(2, 0, 0.05f));
    int done = 0;
    // Speed 4 at 0.25 s per frame is 1 unit per frame, so the first point, 2 units away, takes two
    // frames.
    moves->GoPath(walker, {a, b}, 4, 100, false, true, [&] { ++done; });
    Frames(1);
    EXPECT_THAT(Pos(), Near(Vec3(1, 0, 0)));
    EXPECT_THAT(walker->transform.forward(), Near(Vec3(1, 0, 0)));  // turned to +x (factor clamped to 1)
    Frames(1);
    EXPECT_THAT(Pos(), Near(Vec3(2, 0, 0)));
    moves->pathRequests[0].moveSpeed = 0.1f;  // 0.025 per frame: the 0.05 step ends 0.025 short
    Frames(1);
    // The remaining 0.025 squared is 0.000625, below 0.001. The exact comparison proves the snap.
    EXPECT_EQ(Pos(), Vec3(2, 0, 0.05f));  // within the 0.001 squared distance: snapped exactly
    EXPECT_EQ(done, 1);                   // and the last point ends it in the same pass
}

TEST_F(IndependedMoveSystemTest, GoPathWithAnEmptyPathEndsInTheFirstPass) {
    int done = 0;
    walker->transform.SetPosition(Vec3(1, 2, 3));
    moves->GoPath(walker, {}, 5, 5, false, false, [&] { ++done; });
    moves->GoPath(AddNode("Idle"), {}, 0, 5, false, false, [&] { ++done; });  // speed 0: ignored
    EXPECT_EQ(moves->pathRequests.size(), 1u);
    Frames(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Pos(), Vec3(1, 2, 3));
}

TEST_F(IndependedMoveSystemTest, ARepeatingWalkWalksWaitsAndRestartsWithinItsRolledTime) {
    // A fixed seed makes the rolled repeat time the same on each run.
    engine::Random::InitState(7);
    std::vector<double> restarts;
    // The path is 4 + 4 = 8 units in 4 s, thus 2 units per second. The repeat time is rolled from
    // 5 to 10 s at registration.
    moves->DoRepeativeMove(walker, {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 0, 4)}, 4, {5, 10}, false, false, 0,
                           [&] { restarts.push_back(engine::Time::timeAsDouble()); });
    const float rolled = moves->repeativeMoveData[0].rolledRepeat;
    EXPECT_GE(rolled, 5);
    EXPECT_LE(rolled, 10);
    Frames(8);  // 2 s: half of the 8 m path
    EXPECT_THAT(Pos(), Near(Vec3(4, 0, 0)));
    Frames(8);  // 4 s: at the end
    EXPECT_THAT(Pos(), Near(Vec3(4, 0, 4)));
    Frames(4);  // waits there
    EXPECT_THAT(Pos(), Near(Vec3(4, 0, 4)));
    EXPECT_TRUE(restarts.empty());
    // 60 frames in all make 15 s, so even the longest roll has passed; a short roll may restart
    // twice, hence the check for at least one.
    Frames(40);  // past 10 s
    ASSERT_GE(restarts.size(), 1u);
    // The restart falls in the first frame whose time exceeds the roll, so it is at most one step
    // late; 1e-6 allows for rounding.
    EXPECT_GT(restarts[0], rolled);
    EXPECT_LE(restarts[0], rolled + dt + 1e-6);
    // Placed back on the first point at the restart, then walking again.
    EXPECT_EQ(moves->RequestCount(), 1u);
}

TEST_F(IndependedMoveSystemTest, AWalkThatAlsoRotatesFacesTheFirstSegmentAtEachStart) {
    moves->DoRepeativeMove(walker, {Vec3(0, 0, 0), Vec3(0, 0, -4), Vec3(4, 0, -4)}, 2, {2, 2}, false, true, 2);
    // Checked before any frame, so registration itself must set the facing.
    EXPECT_THAT(walker->transform.forward(), Near(Vec3(0, 0, -1)));  // faces the first segment
    Frames(6);                                                       // 1.5 s: on the second segment, turning towards +x
    const Vec3 f = walker->transform.forward();
    EXPECT_GT(f.x, 0.05f);
    EXPECT_LT(f.z, -0.05f);  // part of the way, not snapped
    // Now at 2.5 s: the new round is still on its first segment, which takes 1 s of the 2 s walk.
    Frames(4);               // past the 2 s repeat: placed again
    EXPECT_THAT(walker->transform.forward(), Near(Vec3(0, 0, -1)));
}

class RepeatMoveScriptTest : public IndependedMoveSystemTest {};

TEST_F(RepeatMoveScriptTest, StartsOnItsOwnWhenActiveAndRunUsesTheLastCallback) {
    engine::Node* p1 = AddNode("P1");
    engine::Node* p2 = AddNode("P2");
    p2->transform.SetPosition(Vec3(2, 0, 0));
    auto* script = walker->AddScript<RepeatMoveScript>();
    script->path = {p1, p2};
    script->duration = 0.5f;
    script->randomTimeRepeat = {1, 1};
    Frames(1);  // OnStart registers, the same frame's update walks
    ASSERT_EQ(moves->repeativeMoveData.size(), 1u);
    // One frame is half of the 0.5 s duration, so half of the 2 units.
    EXPECT_THAT(Pos(), Near(Vec3(1, 0, 0)));
    int first = 0, last = 0;
    script->Run([&] { ++first; });
    script->Run([&] { ++last; });
    // Each Run replaces the walk already registered for this node, so only the latest callback
    // survives.
    EXPECT_EQ(moves->repeativeMoveData.size(), 1u);
    // 1.5 s is past one repeat of 1 s but short of a second, so exactly one callback is due.
    Frames(6);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
}

TEST_F(RepeatMoveScriptTest, AnInactiveScriptWaitsForRunAndAnEmptyPathIsAnErrorNamingTheNode) {
    auto* script = walker->AddScript<RepeatMoveScript>();
    // Must be set before the first frame, because that is when the script would start by itself.
    script->isActive = false;
    script->path = {AddNode("Only")};
    Frames(1);
    EXPECT_EQ(moves->RequestCount(), 0u);

    // Nested under a parent to show that the error gives the whole node path, not just the name.
    engine::Node* lost = AddNode("Lost", AddNode("Street"));
    lost->AddScript<RepeatMoveScript>();
    Frames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "RepeatMoveScript: Street/Lost: the path has no points")) << log.Dump();
    EXPECT_EQ(moves->RequestCount(), 0u);
}

}  // namespace
