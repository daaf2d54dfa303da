// The analytics and social senders as the event log records them: names, numbers and order,
// the social service's start routine, pause and resume.
#include <gtest/gtest.h>

#include "engine/platform/events/EventLog.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/SocialEvents.h"
#include "game/services/SocialSdk.h"
#include "support/TestEngine.h"

namespace {

using Lines = std::vector<std::string>;

// Holds one analytics and one social sender on a shared node and compares what they send with
// whole lists of log lines. Exact lists also catch extra or reordered lines, so a test has to
// drain or expect the three start-up lines before it looks at its own.
class EventSendersTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Node* n = AddNode("Services");
        analytics = n->AddScript<AnalyticsEvents>();
        social = n->AddScript<SocialEvents>();
    }
    // Returns the lines since the previous call and then empties the capture. Each call costs one
    // frame, which counts towards the five seconds before game_start.
    Lines Events() {
        Frames(1);  // the log writes at the end of the frame
        Lines out = events.Summary();
        events.Clear();
        return out;
    }
    engine::EventLog::Capture events;
    AnalyticsEvents* analytics = nullptr;
    SocialEvents* social = nullptr;
};

TEST_F(EventSendersTest, StartingInitialisesBothServicesAndGameStartComesFiveSecondsLater) {
    EXPECT_EQ(Events(), (Lines{"analytics sdk initialize", "social sdk initialize", "social sdk activate_app"}));
    // Just under five seconds have passed here, so nothing may be sent yet; the next 0.2 s crosses
    // the mark.
    Frames(static_cast<int>(4.9 / dt));
    EXPECT_EQ(Events(), Lines{});
    Frames(static_cast<int>(0.2 / dt));
    EXPECT_EQ(Events(), Lines{"social app_event game_start"});
    // A long further wait shows that game_start is sent once and does not repeat.
    Frames(600);
    EXPECT_EQ(Events(), Lines{});
}

TEST_F(EventSendersTest, LevelEventsCarryTheNumberOfTheLastStartAnalyticsFirst) {
    Events();
    struct Case {
        const char* what;
        std::function<void()> call;
        Lines expected;
    };
    // The rows run in order on the same senders, so the level number carries over: "fail" expects
    // level 1 only because the row before started it. Reordering rows changes the expected lines.
    const std::vector<Case> cases = {
        {"complete without a start", [&] { AnalyticsEvents::OnLevelCompleted(), social->OnLevelCompleted(); },
         {"analytics progression level0 complete", "social app_event Completed level 0"}},
        {"start of index 0", [&] { AnalyticsEvents::OnLevelStart(1), social->OnLevelStart(1); },
         {"analytics progression level1 start", "social app_event Started level 1"}},
        {"fail", [&] { AnalyticsEvents::OnLevelFailed(), social->OnLevelFailed(); },
         {"analytics progression level1 fail", "social app_event Failed level 1"}},
        {"start of 12, complete", [&] { AnalyticsEvents::OnLevelStart(12), social->OnLevelStart(12), AnalyticsEvents::OnLevelCompleted(), social->OnLevelCompleted(); },
         {"analytics progression level12 start", "social app_event Started level 12", "analytics progression level12 complete",
          "social app_event Completed level 12"}},
    };
    for (auto& c : cases) {
        c.call();
        EXPECT_EQ(Events(), c.expected) << c.what;
    }
}

TEST_F(EventSendersTest, LogEventNamesAndTheUninitialisedServiceDropsIt) {
    // Before the script starts the service is not initialised: dropped silently.
    social->LogEvent(QORevent::game_end, 1);
    // The early game_end is missing here, and it is not queued either: the checks below find only
    // their own lines.
    EXPECT_EQ(Events(), (Lines{"analytics sdk initialize", "social sdk initialize", "social sdk activate_app"}));
    struct Case {
        QORevent event;
        int level;
        const char* name;
    };
    // Only level_complete puts the level into its name; the other events tried here ignore the
    // number passed.
    for (auto c : {Case{QORevent::level_complete, 7, "level_complete (7)"}, Case{QORevent::game_end, 3, "game_end"},
                   Case{QORevent::player_died, 1, "player_died"}, Case{QORevent::rewarded_shown, 2, "rewarded_shown"}}) {
        social->LogEvent(c.event, c.level);
        EXPECT_EQ(Events(), Lines{std::string("social app_event ") + c.name});
    }
    social->SocialEndGame();
    EXPECT_EQ(Events(), Lines{"social app_event game_end"});
}

TEST_F(EventSendersTest, EveryPauseSendsGameEndAndAResumeOnlyActivates) {
    // Six seconds take the run past game_start, which would otherwise land among the pause lines.
    Frames(static_cast<int>(6 / dt));
    events.Clear();
    for (int i = 0; i < 3; ++i) {
        eng->PostPause(true);
        EXPECT_EQ(Events(), Lines{"social app_event game_end"}) << i;
        eng->PostPause(false);
        EXPECT_EQ(Events(), Lines{"social sdk activate_app"}) << i;
    }
    Frames(static_cast<int>(6 / dt));
    EXPECT_EQ(Events(), Lines{});
}

TEST_F(EventSendersTest, ADuplicateSenderIsDestroyedAndSendsNothing) {
    engine::Node* extra = AddNode("MoreServices");
    extra->AddScript<SocialEvents>();
    engine::Ref<engine::Node> held(extra);
    Frames(2);
    EXPECT_FALSE(held);
    EXPECT_FALSE(log.Contains("Destroying"));
    Frames(static_cast<int>(6 / dt));
    int starts = 0;
    // The capture is never cleared in this test, so the count covers the whole run: two senders
    // were added but one game_start was sent.
    for (auto& l : events.Summary()) starts += l == "social app_event game_start";
    EXPECT_EQ(starts, 1);
}

}  // namespace
