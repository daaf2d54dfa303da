// Interstitial pacing: strict comparisons against MainData's three delays.
#include <gtest/gtest.h>

#include "game/data/MainData.h"
#include "game/services/AdsTimer.h"
#include "support/TestEngine.h"

namespace {

class AdsTimerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        dt = 0.25;  // exact in binary (and under the frame-time cap), so "exceeds 30 s" falls on a known frame
        EngineTest::SetUp();
        engine::Node* n = AddNode("Ads");
        data = n->AddScript<MainData>();
        timer = n->AddScript<AdsTimer>();
    }
    // Frames until the next request; -1 when none comes within `limit` seconds.
    double SecondsToNextRequest(double limit = 400) {
        const int before = log.Count("!!!!!!!!!!!!!!");
        for (int i = 1; i <= static_cast<int>(limit / dt); ++i) {
            Frames(1);
            if (log.Count("!!!!!!!!!!!!!!") > before) return i * dt;
        }
        return -1;
    }
    MainData* data = nullptr;
    AdsTimer* timer = nullptr;
};

TEST_F(AdsTimerTest, FirstRequestInTheFirstFrameOverTheStartDelayLogsFalse) {
    data->interStartDelay = 30;
    EXPECT_EQ(SecondsToNextRequest(), 30.25);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "isRequestedInterstitialAd = False !!!!!!!!!!!!!!"));
    EXPECT_TRUE(timer->isRequestedInterstitialAd);
    EXPECT_TRUE(timer->isFirstAdRequsted);
    // Requested: pacing waits for a shown advert.
    EXPECT_EQ(SecondsToNextRequest(200), -1);
    EXPECT_EQ(timer->timer, 0);
}

TEST_F(AdsTimerTest, PacingAfterAShownAdvert) {
    struct Case {
        const char* what;
        float start, interval, afterReward;
        bool reward;  // RewardAdShowed instead of InterstitialAdShowed
        std::vector<double> next;  // seconds to each following request, each reported as a shown interstitial
    };
    const std::vector<Case> cases = {
        {"interval longer than the start delay: the start delay bounds it", 30, 60, 30, false, {30.25, 30.25}},
        {"interval shorter", 30, 10, 30, false, {10.25, 10.25}},
        {"after a reward: the start delay, then the after-reward delay", 30, 60, 20, true, {30.25, 20.25, 30.25}},
        {"after a reward with a longer after-reward delay: the start delay bounds it", 30, 60, 45, true, {30.25, 30.25}},
    };
    for (auto& c : cases) {
        data->interStartDelay = c.start;
        data->interIntervalDelay = c.interval;
        data->afterRewardDelay = c.afterReward;
        timer->timer = 0;
        timer->isFirstAdRequsted = timer->isRequestedInterstitialAd = timer->isAfterReward = false;
        ASSERT_EQ(SecondsToNextRequest(), c.start + 0.25) << c.what;
        c.reward ? timer->RewardAdShowed() : timer->InterstitialAdShowed();
        for (size_t i = 0; i < c.next.size(); ++i) {
            EXPECT_EQ(SecondsToNextRequest(), c.next[i]) << c.what << ", request " << i + 2;
            timer->InterstitialAdShowed();
        }
    }
    EXPECT_TRUE(log.Contains("isRequestedInterstitialAd = True !!!!!!!!!!!!!!"));
}

}  // namespace
