/*
 * Checks when an Animator delivers clip events, in what order and to which scripts. The tests move
 * time with Update on the animator or with whole engine frames, then compare the names journalled
 * by the receiving script with the expected list. A journal keeps growing between steps, so an
 * expectation lists all that fired since setup, not just the last step's events. The table covers
 * crossings and loops; the single tests cover a clip that ends, the frame phase, several
 * receivers, and handlers that switch state or throw.
 */
#include <gtest/gtest.h>

#include "AnimTest.h"

using engine::Animator;
using Journal = std::vector<std::string>;

namespace {

class ClipEventsTest : public AnimTest {
protected:
    // ticks.json loops every second with events at 0 "start", 0.25 "quarter", 0.5 "half", 1 "end".
    Animator* Ticks() {
        Animator* a = AddAnimated("controllers/ticks.json");
        // Drops whatever setup may have journalled, so expectations count from here.
        target->journal.clear();
        return a;
    }
};

struct StepCase {
    const char* name;
    std::vector<float> steps;  // seconds per manual step
    Journal expected;
};

class ClipEventSteps : public ClipEventsTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ClipEventSteps, FireOncePerCrossingInTimeOrder) {
    Animator* a = Ticks();
    // 0.6 + 0.4 reaches 1 s, where "end" of one pass and "start" of the next are both due, in that
    // order. A single 2.3 s step gives two full passes of four events, then "start" and "quarter"
    // from the remaining 0.3 s.
    for (float s : GetParam().steps) a->Update(s);
    EXPECT_EQ(target->journal, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ClipEventSteps,
    ::testing::Values(StepCase{"TimeZeroFiresOnTheFirstStep", {0.1f}, {"start"}},
                      StepCase{"SmallStepsFireEachOnce", {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, {"start", "quarter", "half"}},
                      StepCase{"OneStepOverSeveralEvents", {0.6f}, {"start", "quarter", "half"}},
                      StepCase{"LoopBoundaryEndsThePassThenStartsTheNext", {0.6f, 0.4f}, {"start", "quarter", "half", "end", "start"}},
                      StepCase{"OneFrameOverTwoLoops",
                               {2.3f},
                               {"start", "quarter", "half", "end", "start", "quarter", "half", "end", "start", "quarter"}},
                      StepCase{"ExactEventTimeFiresOnceNotTwice", {0.25f, 0.25f, 0.0f, 0.1f}, {"start", "quarter", "half"}},
                      StepCase{"ZeroStepsFireOnlyTheStart", {0.0f, 0.0f}, {"start"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipEventsTest, NonLoopingClipFiresItsEndOnceAndNothingAfter) {
    Animator* a = Ticks();
    a->Play("Once", 0, 0.0f);
    a->Update(0.4f);
    a->Update(5.0f);
    a->Update(1.0f);
    EXPECT_EQ(target->journal, (Journal{"start", "half", "end"}));
    a->Play("Once", 0, 0.0f);  // a new pass fires again
    a->Update(2.0f);
    EXPECT_EQ(target->journal, (Journal{"start", "half", "end", "start", "half", "end"}));
}

TEST_F(ClipEventsTest, EventsFireInTheAnimationPhaseOfTheFrame) {
    Ticks();
    EXPECT_TRUE(target->journal.empty());  // entering the state fires nothing yet
    Frames(1);
    EXPECT_EQ(target->journal, (Journal{"start"}));
    Frames(58);  // t = 59/60
    EXPECT_EQ(target->journal, (Journal{"start", "quarter", "half"}));
    // The 60th frame reaches t = 1 s, so the loop boundary yields two events in one frame.
    Frames(1);
    EXPECT_EQ(target->journal, (Journal{"start", "quarter", "half", "end", "start"}));
}

TEST_F(ClipEventsTest, EventCallsEveryScriptOfTheNodeWithThatOperationAndItsArgument) {
    auto root = std::make_unique<engine::Node>("Hand");
    auto* first = root->AddScript<AnimTestTarget>();
    auto* second = root->AddScript<AnimTestTarget>();
    root->CreateChild("Arm");
    auto* a = root->AddScript<Animator>();
    a->controller = engine::Ref<engine::AnimatorController>(Controller("controllers/panel.json"));
    // Ownership moves to the engine here, so the node is reached through the returned pointer from
    // now on, not through root.
    engine::Node* hand = eng->AddToScene(std::move(root), scene);
    a->Play("Finger");
    a->Update(0.3f);
    EXPECT_EQ(first->journal, (Journal{"HitFinger 3"}));
    EXPECT_EQ(second->journal, (Journal{"HitFinger 3"}));
    EXPECT_NEAR(hand->Find("Arm")->transform.localEulerAngles().z, 54.0f, 1e-3);
}

TEST_F(ClipEventsTest, PlayingAnotherStateFromAnEventCutsTheBatchShort) {
    Animator* a = Ticks();
    target->switchOn = "quarter";
    target->switchTo = "Once";
    a->Update(0.6f);  // crosses start, quarter and half; quarter switches state
    EXPECT_EQ(target->journal, (Journal{"start", "quarter"}));
    EXPECT_EQ(a->GetCurrentStateName(), "Once");
    // "half" of the old state stays undelivered, and the new state's own "start" comes with this
    // step, not with the Update that switched.
    a->Update(0.6f);
    EXPECT_EQ(target->journal, (Journal{"start", "quarter", "start", "half"}));
}

TEST_F(ClipEventsTest, ThrowingHandlerIsLoggedAndTheOtherEventsStillFire) {
    Animator* a = Ticks();
    target->throwOn = "quarter";
    a->Update(0.6f);
    // "quarter" is in the journal although its handler threw, and "half" from the same step still
    // follows it.
    EXPECT_EQ(target->journal, (Journal{"start", "quarter", "half"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "handler failed on quarter"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "animation event 'Record' of clips/ticks.json"));
}

}  // namespace
