/*
 * Steps an engine frame by frame and pins down in which frame each callback handed to the static
 * CoroutineActions calls runs. The fixture puts the scheduler script on one node and a probe
 * script on another before each test. A test hands a lambda to InUpdate, which has the probe run
 * it inside the next frame and returns that frame's number. Callbacks record their own frame
 * numbers or counts in locals, and after further Frames calls these are compared with the number
 * of the call's frame.
 */
#include "game/core/CoroutineActions.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/content/ScriptType.h"
#include "engine/core/Time.h"
#include "support/TestEngine.h"

namespace {

// Runs a callback once, from its OnUpdate, so that calls happen inside a frame as in the game.
class FrameProbe : public engine::Script {
    ENGINE_SCRIPT(FrameProbe)
public:
    std::function<void()> fn;
    // The callback is moved out and the field emptied before the call, so a callback that sets fn
    // again would have its new value kept for the next update instead of wiped.
    void OnUpdate() override {
        if (!fn) return;
        auto f = std::move(fn);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly to keep
        // the check at the top reliable.
        fn = nullptr;
        f();
    }
};

}  // namespace

ENGINE_REGISTER_SCRIPT(FrameProbe)

class CoroutineActionsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scheduler = AddNode("Scheduler")->AddScript<CoroutineActions>();
        probe = AddNode("Probe")->AddScript<FrameProbe>();
    }
    // Runs fn inside the next frame's update; returns that frame's number.
    int InUpdate(std::function<void()> fn) {
        // The callback waits in the probe until the single frame stepped below, so it has finished
        // by the time this returns. Lambdas may therefore capture the caller's locals by
        // reference, and the number returned equals what Frame() gave inside the callback.
        probe->fn = std::move(fn);
        Frames(1);
        return Frame();
    }
    static int Frame() { return static_cast<int>(engine::Time::frameCount()); }

    // Both pointers are non-owning: the scripts live and die with their nodes.
    CoroutineActions* scheduler = nullptr;
    FrameProbe* probe = nullptr;
};

// A delay of zero or below still waits for the next frame. The six frames for 0.1 depend on the
// fixture's fixed frame time, so changing that time changes this expectation.
TEST_F(CoroutineActionsTest, ExecuteActionNeverRunsInsideTheCall) {
    struct Case {
        const char* name;
        float delay;
        int framesAfter;  // frame of the run, counted from the call's frame
    };
    const Case cases[] = {{"zero", 0, 1}, {"negative", -1, 1}, {"tenth", 0.1f, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Frame numbers are not negative, so -1 stands for "has not run".
        int ranAt = -1;
        bool ranInside = false;
        int call = InUpdate([&] {
            CoroutineActions::ExecuteAction(c.delay, [&] { ranAt = Frame(); });
            ranInside = ranAt != -1;
        });
        // Ten frames outlast the slowest case, which needs six. The scheduled lambda refers to
        // ranAt of this loop pass, so it has to run before the pass ends.
        Frames(10);
        EXPECT_FALSE(ranInside);
        EXPECT_EQ(ranAt - call, c.framesAfter);
    }
}

TEST_F(CoroutineActionsTest, WaitForConditionRunsInsideTheCallWhenItHolds) {
    int runs = 0;
    // The condition already holds, so the action runs before the call returns and the handle that
    // comes back is no longer running.
    auto h = CoroutineActions::WaitForConditionAndDoAction([] { return true; }, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(h.running());

    bool ready = false;
    int ranAt = -1;
    InUpdate([&] { CoroutineActions::WaitForConditionAndDoAction([&] { return ready; }, [&] { ranAt = Frame(); }); });
    Frames(2);
    EXPECT_EQ(ranAt, -1);
    ready = true;
    // The empty callback is there only to step one frame and learn its number, the first frame
    // that sees ready as true.
    int f = InUpdate([] {});
    // A second run in these extra frames would overwrite ranAt with a later number, so the one
    // comparison below also proves that the action is not repeated.
    Frames(3);
    EXPECT_EQ(ranAt, f);  // at the end of the first frame in which it holds, and only once
}

// Trace with four true evaluations, called in frame F: the first evaluation acts at once, the
// second is made at the end of F and acted on in F+1, the third and fourth act in F+2 and F+3, and
// the fifth is false in F+4 and runs the end action. F+1 has an action but no evaluation of its
// own.
TEST_F(CoroutineActionsTest, RepeatFollowsTheFrameRules) {
    std::vector<int> evals, actions;
    int ends = -1;
    int evaluationsTrue = 4;
    int call = InUpdate([&] {
        CoroutineActions::DoActionUntilConditionIsTrue(
            [&] {
                evals.push_back(Frame());
                // The size is read after the push, so evaluations one to four give true and the
                // fifth gives false.
                return static_cast<int>(evals.size()) <= evaluationsTrue;
            },
            [&] { actions.push_back(Frame()); }, [&] { ends = Frame(); });
        EXPECT_EQ(actions.size(), 1u);  // first evaluation and action inside the call
    });
    Frames(8);
    const int F = call;
    EXPECT_EQ(actions, (std::vector<int>{F, F + 1, F + 2, F + 3}));
    // The end of the call's frame evaluates again without acting; the next frame acts on it.
    EXPECT_EQ(evals, (std::vector<int>{F, F, F + 2, F + 3, F + 4}));
    EXPECT_EQ(ends, F + 4);
}

TEST_F(CoroutineActionsTest, RepeatWithFalseConditionRunsOnlyEndActionInsideTheCall) {
    int actions = 0, ends = 0;
    // This call leaves out the end action, which is optional.
    CoroutineActions::DoActionUntilConditionIsTrue([] { return false; }, [&] { ++actions; });
    CoroutineActions::DoActionUntilConditionIsTrue([] { return false; }, [&] { ++actions; }, [&] { ++ends; });
    EXPECT_EQ(ends, 1);
    Frames(3);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(ends, 1);
}

TEST_F(CoroutineActionsTest, StoppedRepeatNeverRunsEndAction) {
    int ends = 0, actions = 0;
    auto h = CoroutineActions::DoActionUntilConditionIsTrue([] { return true; }, [&] { ++actions; }, [&] { ++ends; });
    Frames(2);
    CoroutineActions::Stop(h);
    // The count is taken after Stop, so any later growth would mean the routine outlived it.
    // Stopping is not the same as the condition turning false, hence no end action.
    int before = actions;
    Frames(3);
    EXPECT_EQ(actions, before);
    EXPECT_EQ(ends, 0);
    CoroutineActions::Stop(h);                        // already ended: nothing
    CoroutineActions::Stop(engine::RoutineHandle{});  // empty: nothing
}

// Within one frame the first start under an id wins and a second gets an empty handle. In a later
// frame a new start under the same id ends the old routine and takes its entry in coroutineDict.
TEST_F(CoroutineActionsTest, IdKeyedStartIsRefusedInTheSameFrameAndReplacesLater) {
    int first = 0, second = 0, third = 0;
    engine::RoutineHandle h1, h2, h3;
    InUpdate([&] {
        h1 = CoroutineActions::DoActionUntilConditionIsTrue(
            1, [] { return true; }, [&] { ++first; });
        h2 = CoroutineActions::DoActionUntilConditionIsTrue(
            1, [] { return true; }, [&] { ++second; });
    });
    EXPECT_TRUE(h1.running());
    EXPECT_FALSE(h2);
    EXPECT_EQ(second, 0);
    Frames(2);
    // One run inside the call and one in each of the two following frames.
    EXPECT_EQ(first, 3);

    int f = InUpdate([&] {
        h3 = CoroutineActions::DoActionUntilConditionIsTrue(
            1, [] { return true; }, [&] { ++third; });
    });
    EXPECT_FALSE(h1.running());
    // Indexing the map would insert an empty entry for an absent id, so presence is asserted
    // first.
    ASSERT_TRUE(CoroutineActions::coroutineDict.count(1));
    EXPECT_EQ(CoroutineActions::coroutineDict[1].frame, f);
    EXPECT_TRUE(CoroutineActions::coroutineDict[1].coroutine == h3);
    // Read only after the replacing frame, because the test leaves open whether the old routine
    // still acted in it.
    int firstBefore = first;
    Frames(3);
    EXPECT_EQ(first, firstBefore);
    // One run inside the replacing call plus three frames.
    EXPECT_EQ(third, 4);
}

TEST_F(CoroutineActionsTest, ActionMayRestartItsOwnId) {
    // The action restarts its id from inside (as the blink does); the old routine ends there.
    int runsOld = 0, runsNew = 0;
    InUpdate([&] {
        CoroutineActions::DoActionUntilConditionIsTrue(
            7, [] { return true; },
            [&] {
                // The second run falls in a later frame than the first start, so the restart is
                // not turned away by the same-frame rule.
                if (++runsOld == 2)
                    CoroutineActions::DoActionUntilConditionIsTrue(
                        7, [] { return true; }, [&] { ++runsNew; });
            });
    });
    Frames(4);
    EXPECT_EQ(runsOld, 2);
    // The replacement starts during the second of the old routine's runs and has the rest of the
    // four frames to act in; only a lower bound is asked for, not its exact count.
    EXPECT_GE(runsNew, 3);
}

// With insta set, the start value is delivered inside the call and then again as the first value
// of the loop after the delay. With a time of zero or below there is no loop, only the end value.
TEST_F(CoroutineActionsTest, ChangeFloatFirstAndLastValues) {
    struct Case {
        const char* name;
        float delay, time;
        bool insta;
    };
    const Case cases[] = {
        {"insta", 0.05f, 0.1f, true}, {"plain", 0, 0.1f, false}, {"zero time", 0.05f, 0, true}, {"negative time", 0, -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> values;
        std::vector<int> frames;
        // Number of values delivered during the call, which is also the index of the first later
        // one: 1 with insta, 0 without.
        size_t inside = 0;
        int call = InUpdate([&] {
            CoroutineActions::ChangeFloat([&](float v) { values.push_back(v), frames.push_back(Frame()); }, 2, 5, c.delay, c.time, c.insta);
            inside = values.size();
        });
        Frames(20);
        ASSERT_FALSE(values.empty());
        EXPECT_EQ(inside, c.insta ? 1u : 0u);
        if (c.insta) { EXPECT_EQ(values.front(), 2.0f); }
        EXPECT_EQ(values.back(), 5.0f);
        if (c.time > 0) {
            EXPECT_EQ(values[inside], 2.0f);  // first value of the loop is exactly from
            // Everything before the last value stays below 5, so the end value arrives exactly
            // once.
            for (size_t i = inside; i + 1 < values.size(); ++i) EXPECT_LT(values[i], 5.0f);
            for (size_t i = inside + 1; i < frames.size(); ++i) EXPECT_EQ(frames[i], frames[i - 1] + 1);
        } else {
            EXPECT_EQ(values.size(), inside + 1);  // only `to`, after the wait
        }
        // Even with no delay and no time, the end value comes in a later frame than the call.
        EXPECT_GT(frames.back(), call);
    }
}

TEST_F(CoroutineActionsTest, StoppedChangeFloatNeverDeliversTo) {
    std::vector<float> values;
    engine::RoutineHandle h;
    // The handle is declared first and captured by reference because the callback needs it. The
    // first value arrives inside this call, before h is assigned, so the callback stops the
    // routine only at the third value, when h is set.
    h = CoroutineActions::ChangeFloat(
        [&](float v) {
            values.push_back(v);
            if (values.size() == 3) CoroutineActions::Stop(h);  // from inside its own callback
        },
        0, 1, 0, 1, true);
    Frames(30);
    EXPECT_EQ(values.size(), 3u);
    EXPECT_LT(values.back(), 1.0f);
}

// A true result runs the action but does not end the routine. Five evaluations, the first inside
// the call, are true on the second and fourth, which gives two actions.
TEST_F(CoroutineActionsTest, EndlessEvaluatesOncePerFrameUntilStopped) {
    std::vector<int> evals;
    int actions = 0;
    engine::RoutineHandle h;
    int call = InUpdate([&] {
        h = CoroutineActions::OnValueChangeEndless(
            [&] {
                evals.push_back(Frame());
                return evals.size() % 2 == 0;
            },
            [&] { ++actions; });
    });
    Frames(4);
    EXPECT_EQ(evals, (std::vector<int>{call, call + 1, call + 2, call + 3, call + 4}));
    EXPECT_EQ(actions, 2);
    CoroutineActions::Stop(h);
    Frames(3);
    EXPECT_EQ(evals.size(), 5u);
}

TEST_F(CoroutineActionsTest, RoutinesBelongToTheScheduler) {
    auto* caller = AddNode("Caller");
    int runs = 0;
    CoroutineActions::ExecuteAction(0.05f, [&] { ++runs; });
    // Disabling and then destroying an unrelated node leaves the pending action alone, since the
    // routine runs on the scheduler's node.
    caller->SetActive(false);
    engine::Destroy(caller);
    Frames(10);
    EXPECT_EQ(runs, 1);

    // The scheduler's own end stops them.
    CoroutineActions::ExecuteAction(0.05f, [&] { ++runs; });
    // Destroyed before the delay has passed, so the second action is never delivered and the count
    // stays at 1.
    engine::Destroy(&scheduler->node());
    Frames(10);
    EXPECT_EQ(runs, 1);
}

TEST_F(CoroutineActionsTest, DebugLinesOnlyWhileSwitchedOn) {
    CoroutineActions::ExecuteAction(0, [] {});
    Frames(1);
    EXPECT_FALSE(log.Contains("ExecuteAction"));
    // The switch is set before the second script is created, because its creation is what writes
    // the DebugEnabled line. Instance still returns the first script afterwards.
    CoroutineActions::isDebug = true;
    CoroutineActions::ExecuteAction(0.5f, [] {});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "<color=#000000>CoroutineActions: ExecuteAction delay 0.5</color>"));
    AddNode("Second")->AddScript<CoroutineActions>();  // every creation initialises again
    EXPECT_TRUE(log.Contains("CoroutineActions: CoroutineActions.DebugEnabled"));
    EXPECT_EQ(CoroutineActions::Instance(), scheduler);
}
