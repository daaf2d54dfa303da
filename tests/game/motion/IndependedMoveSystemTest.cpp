/*
 * Drives a system that moves and turns nodes from stored requests, and a script that registers a
 * repeating walk with it. Each request names a target, an end or a path, a duration or speed and
 * an optional callback, and the system works through its requests once per frame. The tests add
 * requests, step whole frames, then compare the node's pose, the callbacks made and the requests
 * still held. Frames last a quarter of a second except in the test that rebuilds the engine, so
 * expected positions can be worked out by hand. That test plays one mixed scene in both of the
 * system's modes and compares the results bit for bit.
 */
#include "game/motion/IndependedMoveSystem.h"

#include <gmock/gmock.h>

#include <bit>
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "game/motion/RepeatMoveScript.h"
#include "support/TestEngine.h"

namespace {

using engine::Quat;
using engine::Vec3;

// Compares by distance, not per component, so rounding from summed steps passes. It also serves
// for forward vectors: for unit vectors, 1e-4 apart is an angle of about 1e-4 radians.
MATCHER_P(Near, expected, "") { return glm::length(arg - expected) < 1e-4f; }

// Gives each test a fresh system and one node, walker, that starts at the origin.
class IndependedMoveSystemTest : public testing_support::EngineTest {
protected:
    // 0.25 is exact in binary, so four frames add up to exactly 1 s and a move of 1 s ends on a
    // frame, not just beside it. Changing it shifts the frame counts and positions in nearly all
    // the tests below.
    IndependedMoveSystemTest() { dt = 0.25; }
    void SetUp() override {
        // The base class goes first because AddNode needs the engine and scene to exist.
        EngineTest::SetUp();
        moves = AddNode("Moves")->AddScript<IndependedMoveSystem>();
        walker = AddNode("Walker");
    }
    Vec3 Pos() const { return walker->transform.position(); }
    IndependedMoveSystem* moves = nullptr;
    engine::Node* walker = nullptr;
};

// 4 units in 1 s is 1 unit per frame, so the fourth frame lands on the end. The request outlives
// that frame: the fifth pass finds it finished, calls back and removes it. Code that waits for the
// callback therefore sees the node at rest for one frame first.
TEST_F(IndependedMoveSystemTest, AMoveLandsOnItsEndAndCallsBackInTheNextFrame) {
    int done = 0;
    moves->Move(walker, Vec3(4, 0, 0), 1.0f, false, [&] { ++done; });
    for (float x : {1.f, 2.f, 3.f, 4.f}) {
        Frames(1);
        EXPECT_THAT(Pos(), Near(Vec3(x, 0, 0)));
    }
    EXPECT_EQ(done, 0);
    Frames(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(moves->RequestCount(), 0u);
    Frames(2);
    EXPECT_EQ(done, 1);
}

// A duration of zero or less counts as finished before any step is taken, so the node keeps its
// place instead of jumping to the end. The callback still comes, so a chain built on it does not
// stall.
TEST_F(IndependedMoveSystemTest, AZeroDurationMoveDoesNotMoveAndCallsBackInTheFirstPass) {
    int done = 0;
    moves->Move(walker, Vec3(9, 9, 9), 0, false, [&] { ++done; });
    moves->MoveLocal(walker, Vec3(9, 9, 9), -1, false, [&] { ++done; });
    Frames(1);
    EXPECT_EQ(done, 2);
    EXPECT_THAT(Pos(), Near(Vec3(0, 0, 0)));
}

// A target has at most one request of a kind. Asking again overwrites the entry where it stands in
// the list, takes the current position as the new start and forgets the earlier callback without
// calling it.
TEST_F(IndependedMoveSystemTest, ANewRequestOfTheSameKindReinitialisesInPlaceAndDropsTheOldCallback) {
    engine::Node* other = AddNode("Other");
    int first = 0, second = 0, others = 0;
    moves->Move(walker, Vec3(4, 0, 0), 1.0f, false, [&] { ++first; });
    moves->Move(other, Vec3(0, 4, 0), 1.0f, false, [&] { ++others; });
    Frames(2);  // walker at x = 2
    moves->Move(walker, Vec3(2, 0, 2), 0.5f, false, [&] { ++second; });
    ASSERT_EQ(moves->moveRequests.size(), 2u);
    EXPECT_EQ(moves->moveRequests[0].target.get(), walker);  // kept its place
    EXPECT_EQ(moves->moveRequests[0].elapsed, 0);
    EXPECT_THAT(moves->moveRequests[0].start, Near(Vec3(2, 0, 0)));
    Frames(1);
    // The new move covers 2 units of z in 0.5 s, so one frame gives z = 1 while x stays at 2.
    EXPECT_THAT(Pos(), Near(Vec3(2, 0, 1)));
    Frames(5);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The other node's move is untouched by the restart: it lands in frame 4 and calls back in
    // frame 5 of the 8 run here.
    EXPECT_EQ(others, 1);
    EXPECT_THAT(Pos(), Near(Vec3(2, 0, 2)));
}

// Both moves are finished in the first pass, so walker's entry goes away while b's is still
// waiting behind it. A loop that stepped past the entry moving into the gap would miss b. The
// callback also adds a request to the list being walked, so no reference into the list may be kept
// across a callback.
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
    // The chained move landed in the frame before, so its callback comes one pass later, as for
    // any timed move.
    Frames(1);
    EXPECT_EQ(order.back(), "walker again");
}

// One request of each of three kinds is pending when the target goes away. The 8 frames cover 2 s,
// long enough for the two 1 s requests to have called back had they gone on.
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

// Speed is turned into a duration from the distance at the time of the call: 3 units at 6 per
// second is 0.5 s. A bad speed logs an error and stores nothing; a null target also stores
// nothing, so the count stays at 1.
TEST_F(IndependedMoveSystemTest, MoveWithSpeedRefusesNonPositiveSpeeds) {
    moves->MoveWithSpeed(walker, Vec3(3, 0, 0), 0, false);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cant move with 0 or negative speed"));
    EXPECT_EQ(moves->RequestCount(), 0u);
    moves->MoveWithSpeed(walker, Vec3(3, 0, 0), 6, false);  // 0.5 s
    ASSERT_EQ(moves->moveRequests.size(), 1u);
    EXPECT_FLOAT_EQ(moves->moveRequests[0].duration, 0.5f);
    moves->MoveWithSpeed(nullptr, Vec3(3, 0, 0), 6, false);
    EXPECT_EQ(moves->RequestCount(), 1u);
}

// The parent is turned 90 degrees, so local (0, 0, 2) becomes 2 units along world x from 10, which
// is 12. The child's own 90 degrees add to the parent's, giving 180 and a forward of -z.
TEST_F(IndependedMoveSystemTest, LocalMovesAndRotationsWorkInTheParentsSpace) {
    engine::Node* parent = AddNode("Parent");
    parent->transform.SetPosition(Vec3(10, 0, 0));
    parent->transform.SetEulerAngles(Vec3(0, 90, 0));
    engine::Node* child = AddNode("Child", parent);
    moves->MoveLocal(child, Vec3(0, 0, 2), 0.5f, true);
    moves->LocalRotate(child, engine::math::FromEuler(Vec3(0, 90, 0)), 0.5f, false);
    Frames(2);
    EXPECT_THAT(child->transform.localPosition(), Near(Vec3(0, 0, 2)));
    EXPECT_THAT(child->transform.position(), Near(Vec3(12, 0, 0)));  // local +z is world +x here
    EXPECT_THAT(child->transform.forward(), Near(Vec3(0, 0, -1)));
}

// The curve takes the elapsed share of the duration, 0.25 after one frame, and returns the share
// of the distance. It has to give 1 at the end, or the move would miss its target.
TEST_F(IndependedMoveSystemTest, SmoothMovesFollowTheCurve) {
    moves->Move(walker, Vec3(4, 0, 0), 1.0f, true);
    Frames(1);
    EXPECT_NEAR(Pos().x, 4 * moves->smoothCurve.Evaluate(0.25f), 1e-4);
    EXPECT_LT(Pos().x, 1.0f);  // eased: slower than linear at the start
    Frames(3);
    EXPECT_THAT(Pos(), Near(Vec3(4, 0, 0)));
}

// 4 units per second is 1 unit per frame. Unlike a timed move, a path calls back in the very pass
// that reaches its last point.
TEST_F(IndependedMoveSystemTest, GoPathFollowsPointsAtConstantSpeedAndSnapsWhenClose) {
    engine::Node* a = AddNode("A");
    a->transform.SetPosition(Vec3(2, 0, 0));
    engine::Node* b = AddNode("B");
    b->transform.SetPosition(Vec3(2, 0, 0.05f));
    int done = 0;
    moves->GoPath(walker, {a, b}, 4, 100, false, true, [&] { ++done; });
    Frames(1);
    EXPECT_THAT(Pos(), Near(Vec3(1, 0, 0)));
    EXPECT_THAT(walker->transform.forward(), Near(Vec3(1, 0, 0)));  // turned to +x (factor clamped to 1)
    Frames(1);
    EXPECT_THAT(Pos(), Near(Vec3(2, 0, 0)));
    // The remaining 0.025 squared is 0.000625, under the 0.001 limit. Without the snap the node
    // would rest slightly off the point, which is why the position is compared exactly below.
    moves->pathRequests[0].moveSpeed = 0.1f;  // 0.025 per frame: the 0.05 step ends 0.025 short
    Frames(1);
    EXPECT_EQ(Pos(), Vec3(2, 0, 0.05f));  // within the 0.001 squared distance: snapped exactly
    EXPECT_EQ(done, 1);                   // and the last point ends it in the same pass
}

// With no points there is nothing to reach, so the request ends at once and the node stays put. A
// zero speed is refused earlier: no request is stored and its callback is never made.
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
    // A fixed seed makes the rolled repeat time the same on every run of the test.
    engine::Random::InitState(7);
    std::vector<double> restarts;
    moves->DoRepeativeMove(walker, {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 0, 4)}, 4, {5, 10}, false, false, 0,
                           [&] { restarts.push_back(engine::Time::timeAsDouble()); });
    // Copied now because the entry stays in the list and a restart rolls a new time.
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
    Frames(40);  // past 10 s
    // 60 frames make 15 s, longer than any roll from 5 to 10. A short roll leaves room for a
    // second restart, hence at least one and not exactly one.
    ASSERT_GE(restarts.size(), 1u);
    EXPECT_GT(restarts[0], rolled);
    // The time is only checked once per frame, so the restart can come up to one frame after the
    // rolled time.
    EXPECT_LE(restarts[0], rolled + dt + 1e-6);
    // Placed back on the first point at the restart, then walking again.
    EXPECT_EQ(moves->RequestCount(), 1u);
}

TEST_F(IndependedMoveSystemTest, AWalkThatAlsoRotatesFacesTheFirstSegmentAtEachStart) {
    // Equal limits of 2 and 2 leave nothing to chance in the repeat time. The path is 8 units in 2
    // s, so the corner is reached after 1 s. The facing is set by the call itself, as the next
    // line checks it before any frame has run.
    moves->DoRepeativeMove(walker, {Vec3(0, 0, 0), Vec3(0, 0, -4), Vec3(4, 0, -4)}, 2, {2, 2}, false, true, 2);
    EXPECT_THAT(walker->transform.forward(), Near(Vec3(0, 0, -1)));  // faces the first segment
    Frames(6);                                                       // 1.5 s: on the second segment, turning towards +x
    const Vec3 f = walker->transform.forward();
    EXPECT_GT(f.x, 0.05f);
    EXPECT_LT(f.z, -0.05f);  // part of the way, not snapped
    Frames(4);               // past the 2 s repeat: placed again
    EXPECT_THAT(walker->transform.forward(), Near(Vec3(0, 0, -1)));
}

// Requests of every kind on roots, on children of moving roots and on a grandchild, with
// restarts that roll random times and callbacks that chain and re-initialise requests further
// down the lists: worked out in runs, every pose and callback is the same, to the bit, as
// stepping one request after the other.
TEST_F(IndependedMoveSystemTest, RunsGiveTheNumbersOfOneRequestAfterTheOther) {
    // Plays the whole scene in one mode and returns the poses and callback names. It rebuilds the
    // engine so both plays start from the same state; walker is not made again, so only nodes
    // created in here may be used.
    auto play = [&](bool inRuns) {
        eng.reset();
        eng = std::make_unique<engine::Engine>(engine::EngineSettings{.fixedFrameTime = 1.0 / 30.0});
        scene = &eng->CreateScene("Test", 0);
        // Both plays need the same seed, and both modes must draw their rolls in the same order,
        // or the walks would drift apart.
        engine::Random::InitState(3);
        moves = AddNode("Moves")->AddScript<IndependedMoveSystem>();
        moves->inRuns = inRuns;
        std::vector<engine::Node*> n;
        for (int i = 0; i < 16; ++i) {
            // Nodes 3, 7, 11 and 15 become children of 1, 5, 9 and 13. Parents and children both
            // get requests, so a child's world position depends on whether its parent was stepped
            // before it.
            n.push_back(AddNode("R" + std::to_string(i), i % 4 == 3 ? n[static_cast<size_t>(i - 2)] : nullptr));
            n.back()->transform.SetLocalPosition(Vec3(static_cast<float>(i), 0, static_cast<float>(i % 3)));
            n.back()->transform.SetLocalEulerAngles(Vec3(0, 20.0f * static_cast<float>(i), 0));
        }
        engine::Node* grandchild = AddNode("G", n[3]);
        std::vector<std::string> calls;
        // The name is copied because the parameter is gone once note returns. The list is held by
        // reference, so these callbacks may only run while play is still running.
        auto note = [&](std::string what) { return [&calls, what] { calls.push_back(what); }; };
        const std::vector<Vec3> walk = {Vec3(0, 0, 0), Vec3(2, 0, 1), Vec3(2, 1, 3)};
        const std::vector<engine::Ref<engine::Node>> points = {n[8], n[9], n[10]};
        // This callback changes entries that come later in the same pass. Results worked out ahead
        // for n[4] or n[6] would be out of date by then and must not be used. The replaced move of
        // n[4] never reports "m4".
        moves->Move(n[0], Vec3(5, 0, 5), 0.4f, true, [&, note] {
            calls.push_back("m0");
            moves->Move(n[4], Vec3(-1, 0, 0), 0.3f, false, note("m4b"));  // re-initialises n[4]'s move
            moves->GoPath(n[6], points, 9, 4, true, true, note("p6"));
        });
        moves->Move(n[4], Vec3(1, 1, 1), 2, true, note("m4"));
        moves->Move(n[3], Vec3(0, 3, 0), 0.5f, false);
        for (int i : {1, 3, 5, 7, 11})
            moves->Rotate(n[static_cast<size_t>(i)], engine::math::FromEuler(Vec3(10, 60.0f * static_cast<float>(i), 0)), 0.6f, i % 2 == 1,
                          note("r" + std::to_string(i)));
        moves->LocalRotate(grandchild, engine::math::FromEuler(Vec3(0, 0, 90)), 0.7f, true);
        for (int i : {1, 2, 3, 6, 7, 12})
            moves->GoPath(n[static_cast<size_t>(i)], points, 3 + static_cast<float>(i), 2, i % 3 == 0, i != 12, note("p" + std::to_string(i)));
        // Durations run from 0.4 s for node 2 to 1.05 s for node 15, against repeat times of 0.4
        // to 0.9 s, so some walks ask for more time than their repeat leaves them.
        for (int i : {2, 5, 7, 9, 11, 13, 14, 15})
            moves->DoRepeativeMove(n[static_cast<size_t>(i)], walk, 0.3f + 0.05f * static_cast<float>(i), {0.4f, 0.9f}, i % 2 == 0, i != 13, 6,
                                   note("w" + std::to_string(i)));
        moves->DoRepeativeMove(grandchild, walk, 0.5f, {0.6f, 0.8f}, true, true, 3, note("wg"));
        moves->MoveLocal(n[15], Vec3(0, 2, 0), 0.9f, true);
        moves->LocalRotate(n[10], engine::math::FromEuler(Vec3(0, 45, 0)), 0.2f, false);
        std::vector<uint32_t> poses;
        for (int f = 0; f < 90; ++f) {
            Frames(1);
            for (engine::Node* node : n) {
                const Vec3 p = node->transform.position();
                const Quat q = node->transform.localRotation();
                // Bits are stored instead of floats because == treats 0 and -0 as equal, which
                // would hide a difference between the modes.
                for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) poses.push_back(std::bit_cast<uint32_t>(v));
            }
        }
        return std::make_pair(poses, calls);
    };
    const auto one = play(false);
    const auto runs = play(true);
    EXPECT_GT(one.second.size(), 20u);  // the restarts and ends did happen
    EXPECT_EQ(runs.second, one.second);
    // Compared as a plain condition since each side holds 90 x 16 x 7 = 10080 numbers, of little
    // use in a failure message.
    EXPECT_TRUE(runs.first == one.first) << "poses differ";
}

// Adds nothing to the fixture; it only puts the script's tests under their own suite name. The
// script is never handed the system, so it has to find it by itself.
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
    EXPECT_THAT(Pos(), Near(Vec3(1, 0, 0)));
    int first = 0, last = 0;
    script->Run([&] { ++first; });
    // Each Run replaces the walker's entry, so the list stays at one and only the callback given
    // last is left. The 6 frames are 1.5 s, enough for one repeat of 1 s but not for two.
    script->Run([&] { ++last; });
    EXPECT_EQ(moves->repeativeMoveData.size(), 1u);
    Frames(6);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
}

TEST_F(RepeatMoveScriptTest, AnInactiveScriptWaitsForRunAndAnEmptyPathIsAnErrorNamingTheNode) {
    auto* script = walker->AddScript<RepeatMoveScript>();
    // Has to be set before the first frame, since OnStart runs in it and would register the walk.
    script->isActive = false;
    script->path = {AddNode("Only")};
    Frames(1);
    EXPECT_EQ(moves->RequestCount(), 0u);

    // The script is active by default and its path is empty, so starting it reports the error. The
    // parent is there to show that the message gives the node's full path, which tells apart nodes
    // of the same name.
    engine::Node* lost = AddNode("Lost", AddNode("Street"));
    lost->AddScript<RepeatMoveScript>();
    Frames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "RepeatMoveScript: Street/Lost: the path has no points")) << log.Dump();
    EXPECT_EQ(moves->RequestCount(), 0u);
}

}  // namespace
