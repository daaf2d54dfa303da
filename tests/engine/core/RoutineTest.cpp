/*
 * Checks how coroutine routines started on a script advance with the engine's frames. Tests start
 * routines on the shared owner script, step the engine with Frames, and then look at trace, where
 * the routine bodies write text that is often tagged with the frame count. The code up to a
 * routine's first wait runs inside StartRoutine, so what trace holds before the next Frames call
 * matters too. Handles and the scheduler's live count show when a routine has ended.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineScheduler.h"
#include "support/TestEngine.h"

using engine::Routine;

namespace {

class RoutineTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        owner = AddNode("Owner")->AddScript<Probe>();
    }
    uint64_t frame() const { return eng->time().frameCount; }
    Probe* owner = nullptr;
    std::vector<std::string> trace;
};

// The parameters are taken by value, so the coroutine frame keeps its own copy of wait across
// suspensions; out is only a pointer, so the vector must outlive the routine. With n = 1, started
// in frame 1 with a zero wait, it writes "step0@1" and then "end@2".
Routine Steps(std::vector<std::string>* out, std::function<engine::WaitSeconds()> wait, int n) {
    for (int i = 0; i < n; ++i) {
        out->push_back("step" + std::to_string(i) + "@" + std::to_string(engine::Time::frameCount()));
        co_await wait();
    }
    out->push_back("end@" + std::to_string(engine::Time::frameCount()));
}

Routine NextFrames(std::vector<std::string>* out, int n) {
    for (int i = 0; i < n; ++i) {
        out->push_back("f" + std::to_string(engine::Time::frameCount()));
        co_await engine::NextFrame{};
    }
}

TEST_F(RoutineTest, FirstStepRunsInsideTheStartCall) {
    Frames(1);
    engine::StartRoutine(*owner, NextFrames(&trace, 2));
    EXPECT_EQ(trace, (std::vector<std::string>{"f1"}));
    Frames(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"f1", "f2"}));
}

TEST_F(RoutineTest, TimedWaitsResumeInTheFirstFrameWithEnoughTimeAndNeverInTheCall) {
    struct Case {
        float seconds;
        uint64_t expectedFrame;  // started in frame 1 (t = 1/60)
    };
    for (Case c : {Case{0.0f, 2}, Case{-1.0f, 2}, Case{1.0f / 60.0f, 2}, Case{0.5f, 31}, Case{1.0f, 61}}) {
        trace.clear();
        Frames(1);
        uint64_t start = frame();
        float s = c.seconds;
        engine::StartRoutine(*owner, Steps(
                                         &trace, [s] { return engine::WaitSeconds(s); }, 1));
        ASSERT_EQ(trace.size(), 1u) << "seconds " << c.seconds;
        eng->RunUntil([&] { return trace.size() == 2; }, 200);
        // expectedFrame counts from a start in frame 1, while later cases start in later frames,
        // hence the shift by start - 1. A 0.5 s wait is 30 steps of 1/60 s: started in frame 1 it
        // ends in frame 31, started in frame 3 in frame 33.
        EXPECT_EQ(trace[1], "end@" + std::to_string(start + c.expectedFrame - 1)) << "seconds " << c.seconds;
    }
}

TEST_F(RoutineTest, EndOfFrameWaitsResumeAfterTheFrameAndOneMadeDuringThatStepWaitsAFrame) {
    std::vector<std::string>* t = &trace;
    auto body = [](std::vector<std::string>* out) -> Routine {
        co_await engine::EndOfFrame{};
        out->push_back("eof1@" + std::to_string(engine::Time::frameCount()));
        // This wait is made while frame 2's end-of-frame step is running, so it has to be left for
        // frame 3; serving it at once would give "eof2@2".
        co_await engine::EndOfFrame{};
        out->push_back("eof2@" + std::to_string(engine::Time::frameCount()));
    };
    Frames(1);
    engine::StartRoutine(*owner, body(t));
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"eof1@2"}));
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"eof1@2", "eof2@3"}));
}

TEST_F(RoutineTest, StoppedRoutineNeverResumesAndStoppingTwiceIsHarmless) {
    auto h = engine::StartRoutine(*owner, NextFrames(&trace, 10));
    Frames(2);
    engine::StopRoutine(h);
    engine::StopRoutine(h);
    engine::StopRoutine(engine::RoutineHandle{});
    size_t n = trace.size();
    Frames(5);
    EXPECT_EQ(trace.size(), n);
    EXPECT_FALSE(h.running());
}

TEST_F(RoutineTest, ARoutineCanStopItselfAndNoLaterStepRuns) {
    // The body needs its own handle, which exists only once StartRoutine has returned. The shared
    // pointer lets it be filled in afterwards, and the body's first NextFrame keeps it from being
    // read before that.
    auto handle = std::make_shared<engine::RoutineHandle>();
    auto body = [](std::vector<std::string>* out, std::shared_ptr<engine::RoutineHandle> self) -> Routine {
        co_await engine::NextFrame{};
        out->push_back("before");
        engine::StopRoutine(*self);
        co_await engine::NextFrame{};
        out->push_back("after");
    };
    *handle = engine::StartRoutine(*owner, body(&trace, handle));
    Frames(4);
    EXPECT_EQ(trace, (std::vector<std::string>{"before"}));
}

// The routines have 100 waits and only a few frames pass, so an ended handle means the routine was
// stopped, not that it ran out. Deactivating the node ends it at once, before another frame.
TEST_F(RoutineTest, OwnerDeactivationOrDestructionEndsItsRoutinesButDisablingDoesNot) {
    auto h = engine::StartRoutine(*owner, NextFrames(&trace, 100));
    owner->SetEnabled(false);
    Frames(2);
    EXPECT_TRUE(h.running());
    owner->node().SetActive(false);
    EXPECT_FALSE(h.running());
    owner->node().SetActive(true);
    auto h2 = engine::StartRoutine(*owner, NextFrames(&trace, 100));
    eng->Destroy(&owner->node());
    Frames(1);
    EXPECT_FALSE(h2.running());
    EXPECT_EQ(eng->GetSystem<engine::RoutineScheduler>()->liveCount(), 0u);
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheCallerContinues) {
    auto inner = [](std::vector<std::string>* out) -> Routine {
        out->push_back("inner1");
        co_await engine::NextFrame{};
        out->push_back("inner2");
    };
    // The coroutine reads the captured inner through the lambda object, so outer has to stay alive
    // as a named local until that read is done.
    auto outer = [inner](std::vector<std::string>* out) -> Routine {
        out->push_back("outer1");
        co_await inner(out);
        out->push_back("outer2");
    };
    engine::StartRoutine(*owner, outer(&trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"outer1", "inner1"}));
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"outer1", "inner1", "inner2", "outer2"}));
}

TEST_F(RoutineTest, AsyncCompletionResumesTheWaiterInTheNextRoutineStep) {
    auto op = std::make_shared<engine::AsyncOperation>();
    auto body = [](std::vector<std::string>* out, std::shared_ptr<engine::AsyncOperation> o) -> Routine {
        co_await engine::WaitFor(o);
        out->push_back("done@" + std::to_string(engine::Time::frameCount()));
    };
    engine::StartRoutine(*owner, body(&trace, op));
    Frames(3);
    EXPECT_TRUE(trace.empty());
    op->Complete();
    Frames(1);
    // The tag tells when the body resumed: a resume inside Complete() would have read "done@3".
    EXPECT_EQ(trace, (std::vector<std::string>{"done@4"}));
}

TEST_F(RoutineTest, AThrowingRoutineEndsAndIsLogged) {
    auto body = []() -> Routine {
        // The wait moves the throw out of the StartRoutine call and into a frame step, so the
        // exception must be caught there for Frames to return.
        co_await engine::NextFrame{};
        throw std::runtime_error("boom");
    };
    auto h = engine::StartRoutine(*owner, body());
    Frames(2);
    EXPECT_FALSE(h.running());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "boom"));
}

}  // namespace
