// The advert gateway with no provider (the contract: nothing ready, requests recorded, never
// answered, a "NO VIDEO AVAILABLE" notice) and with the test provider (a panel that pays once
// when watched to the end and fails once when closed), and the reward features' hook.
#include <gtest/gtest.h>

#include "engine/platform/events/EventLog.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/rewards/BonusController.h"
#include "game/services/NoVideoNotice.h"
#include "game/services/ShowAds.h"
#include "game/services/TestAdProvider.h"
#include "game/services/TestAdvertPanel.h"
#include "support/LevelPlayTest.h"

namespace {

using Lines = std::vector<std::string>;

// Runs the advert gateway on the game's own content folder and watches it from three sides: the
// callbacks that run, the panel or notice on screen, and the recorded "ads" lines.
class ShowAdsTest : public testing_support::LevelPlayTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }
    void SetUp() override {
        LevelPlayTest::SetUp();
        ShowAds::isDebug = true;
        ads = AddNode("Ads")->AddScript<ShowAds>();
    }
    // Adding 0.5 rounds to the nearest frame. At 60 frames per second 1.1 s is 66 frames, even
    // when the division comes out slightly below 66.
    void Seconds(double s) { Frames(static_cast<int>(s / dt + 0.5)); }
    // Keeps only lines that begin with "ads ", but clears the whole capture, so each call reports
    // what came after the previous one.
    Lines AdEvents() {
        Lines out;
        for (auto& l : events.Summary())
            if (l.rfind("ads ", 0) == 0) out.push_back(l);
        events.Clear();
        return out;
    }
    // Looked up afresh on each call, because the panel goes away when the advert ends; null means
    // no panel is up.
    TestAdvertPanel* Panel() const { return eng->FindFirstOfType<TestAdvertPanel>(); }

    engine::EventLog::Capture events;
    ShowAds* ads = nullptr;
    int successes = 0, failures = 0;
};

TEST_F(ShowAdsTest, WithoutAProviderRequestsAreRecordedInOrderAndNeverAnswered) {
    std::vector<int> order;
    ads->ShowRewardAd([&] { order.push_back(1); }, "level_reward_x3");
    ads->ShowRewardAd([&] { order.push_back(2); }, "level_reward_x3", [&] { ++failures; });
    ASSERT_EQ(ads->successCallback.size(), 2u);
    // A failure callback is stored only when one is passed, so the two lists differ in length and
    // their indexes do not pair up.
    EXPECT_EQ(ads->failureCallback.size(), 1u);
    // Calling the stored callbacks by hand shows their order. The list is then cleared, so
    // anything in it after the 30 seconds would have come from the gateway.
    ads->successCallback[0]();
    ads->successCallback[1]();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    order.clear();
    EXPECT_FALSE(ads->IsRewardAdsReady());
    EXPECT_FALSE(ads->InterstitialAdsIsReady());
    EXPECT_TRUE(log.Contains("ShowRewardAd level_reward_x3"));
    EXPECT_TRUE(log.Contains("IsRewardAdsReady false"));
    Seconds(30);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(AdEvents(), (Lines{"ads rewarded level_reward_x3 no_provider", "ads rewarded level_reward_x3 no_provider"}));
}

TEST_F(ShowAdsTest, WithoutAProviderAPressShowsTheNoticeForAWhile) {
    Frames(1);
    ads->ShowRewardAd([] {}, "level_reward_x3");
    Frames(1);
    NoVideoNotice* notice = NoVideoNotice::Current();
    ASSERT_NE(notice, nullptr);
    engine::Text* text = notice->node().GetScriptInChildren<engine::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "NO VIDEO AVAILABLE");
    engine::Ref<engine::Node> shown(&notice->node());
    // The second press comes at 1.5 s. The notice is still up at 3 s and gone at 4 s, so it lasts
    // between 1.5 and 2.5 s after the latest press; without the renewal it would have been gone by
    // 3 s.
    Seconds(1.5);
    ads->ShowRewardAd([] {}, "level_reward_x3");  // a second press keeps the one notice up longer
    Seconds(1.5);
    EXPECT_TRUE(shown);
    EXPECT_EQ(eng->FindAllOfType<NoVideoNotice>().size(), 1u);
    Seconds(1);
    EXPECT_FALSE(shown);
}

TEST_F(ShowAdsTest, TheTestProviderPaysOnceWhenWatchedToTheEnd) {
    ShowAds::SetProvider(std::make_shared<TestAdProvider>());
    Seconds(0.5);
    EXPECT_FALSE(ads->IsRewardAdsReady());
    ads->ShowRewardAd([&] { ++successes; }, "level_reward_x3", [&] { ++failures; });
    EXPECT_EQ(failures, 1) << "not ready yet: the failure runs at once";
    EXPECT_EQ(Panel(), nullptr);
    // This brings the wait to 1.1 s, past the one second the provider needs before it is ready.
    Seconds(0.6);
    ASSERT_TRUE(ads->IsRewardAdsReady());
    // Drops the lines of the refused request, so the later comparison sees only the advert that
    // was shown.
    AdEvents();

    ads->ShowRewardAd([&] { ++successes; }, "level_reward_x3", [&] { ++failures; });
    Frames(1);
    TestAdvertPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(ShowAds::IsShowingAdvert());
    EXPECT_FALSE(ads->IsRewardAdsReady());
    EXPECT_EQ(panel->countdownText->text, "Reward in 5");
    EXPECT_EQ(panel->placementText->text, "level_reward_x3");
    // The reward is still unpaid after 4.8 s of the five-second countdown; the next 0.3 s
    // completes it.
    Seconds(4.8);
    EXPECT_EQ(successes, 0);
    Seconds(0.3);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_FALSE(ShowAds::IsShowingAdvert());
    EXPECT_EQ(AdEvents(), (Lines{"ads rewarded level_reward_x3 requested", "ads rewarded level_reward_x3 watched"}));
    EXPECT_FALSE(ads->IsRewardAdsReady()) << "ready again one second after an advert";
    Seconds(1.1);
    EXPECT_TRUE(ads->IsRewardAdsReady());
    // Waiting well beyond another countdown shows that the reward is not paid twice.
    Seconds(10);
    EXPECT_EQ(successes, 1);
}

TEST_F(ShowAdsTest, ClosingTheTestAdvertEarlyFailsOnceAndPaysNothing) {
    ShowAds::SetProvider(std::make_shared<TestAdProvider>());
    Seconds(1.1);
    ads->ShowRewardAd([&] { ++successes; }, "level_reward_x3", [&] { ++failures; });
    Seconds(2);
    TestAdvertPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    Click(*panel->closeButton.get());
    Frames(1);
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(failures, 1);
    // The advert was closed after about two seconds. Ten more would let a countdown that was still
    // running finish and pay, so the zero proves that closing ended it.
    Seconds(10);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(AdEvents(), (Lines{"ads rewarded level_reward_x3 requested", "ads rewarded level_reward_x3 closed"}));
}

TEST_F(ShowAdsTest, TheRewardFeaturesHookGoesThroughTheSameProvider) {
    Frames(1);  // ShowAds initialised: the hook is attached
    ASSERT_TRUE(BonusController::rewardAdProvider);
    std::vector<bool> results;
    // The hook takes one callback with a success flag where ShowRewardAd takes two separate ones.
    BonusController::rewardAdProvider([&](bool ok) { results.push_back(ok); }, "boost_offer");
    Frames(1);
    EXPECT_NE(NoVideoNotice::Current(), nullptr);
    Seconds(10);
    EXPECT_TRUE(results.empty()) << "inert with no provider";

    ShowAds::SetProvider(std::make_shared<TestAdProvider>());
    Seconds(1.1);
    BonusController::rewardAdProvider([&](bool ok) { results.push_back(ok); }, "boost_offer");
    Seconds(5.2);
    // Exactly one result: the request made before the provider was set stays unanswered even now.
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(AdEvents(), (Lines{"ads rewarded boost_offer no_provider", "ads rewarded boost_offer requested", "ads rewarded boost_offer watched"}));
}

}  // namespace
