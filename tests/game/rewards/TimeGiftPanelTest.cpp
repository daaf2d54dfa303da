// The gift chain: its start (next local midnight, same day kept, a new day reset), the counter
// ("READY", the countdown, "DONE"), taking gifts through the buttons, x2 through the advert
// provider, readiness by the device clock, bad stored indices and no network time.
#include "game/rewards/TimeGiftPanel.h"

#include <gtest/gtest.h>

#include "NetRewardsTest.h"
#include "game/data/CacheUtil.h"
#include "game/rewards/BonusController.h"
#include "game/rewards/RouletteGame.h"
#include "game/ui/UIManager.h"

using namespace std::chrono_literals;

namespace {

// Builds one gift record. The wait is split into hours, minutes and seconds, and how `effect`
// reads depends on `type`: type 0 with 30 is shown as "30 sec", type 4 with 2 as "2 ".
engine::Json Gift(int type, float effect, int icon, int h, int m, int s) {
    return {{"bonusDescription", {{"type", type}, {"effect", effect}}},
            {"iconEnum", icon},
            {"availableHour", h},
            {"availableMin", m},
            {"availableSec", s}};
}

// Boost 30 s after 5 min; two free spins after 1 h 30 min 20 s; money; auto tap; one free spin.
engine::Json FiveGifts() {
    // The tests address these gifts by position, so the order matters. Index 1 must be the gift of
    // two spins, index 2 the money gift with its 30 min wait, and index 4 the last, whose taking
    // ends the chain.
    return engine::Json::array(
        {Gift(0, 30, 3, 0, 5, 0), Gift(4, 2, 2, 1, 30, 20), Gift(3, 100, 1, 0, 30, 0), Gift(1, 60, 0, 1, 0, 0), Gift(4, 1, 2, 2, 0, 0)});
}

// Runs the panel with separate device and network clocks. Stored stamps and the stored index have
// to be written before Start, because the panel picks them up while it loads.
class TimeGiftPanelTest : public NetRewardsTest {
protected:
    void SetUp() override {
        NetRewardsTest::SetUp();
        engine::Clock::SetUtcOffset(2h);  // 12:00 UTC is 14:00 on the device; its midnight is 22:00 UTC
    }
    void TearDown() override {
        // The provider is static and some tests give it a lambda that refers to their own locals,
        // so it must not outlive the test.
        BonusController::rewardAdProvider = nullptr;
        NetRewardsTest::TearDown();
    }
    // Loads the scene with time, bonuses, roulette and gifts, then waits for the time request to
    // end. With `net` false the address is changed before loading, since TimeManager asks for the
    // time as soon as it is created.
    TimeGiftPanel& Start(bool net = true) {
        if (!net) TimeManager::netTimeUrl = "http://127.0.0.1:9/";
        LoadPanels([&](engine::Json& j) {
            AddManager(j, "TimeManager");  // first: its clock advances before the features read it
            rewards_scene::AddBonuses(j, 1);
            rewards_scene::AddRoulette(j, engine::Json::array());
            rewards_scene::AddGifts(j, FiveGifts(), {{"isDebug", true}});
        });
        ui = UIManager::Instance();
        Settle();
        Frames(2);
        return *TimeGiftPanel::Instance();
    }
    TimeGiftPanel& gp() { return *TimeGiftPanel::Instance(); }
    // Long enough for the once-a-second check to run.
    void Check() { Frames(62); }
    std::string Counter() { return ui->sideBoostButtonPanel.giftCounterMainUIText->text; }
    // Opens the gift panel's take buttons and waits the 2 s until the take button shows.
    void OpenTakeButtons() {
        // ASSERT_TRUE below needs a void function, and when it fails it ends this helper and not
        // the test that called it.
        gp().OnClick_GiftButton();
        Frames(125);
        ASSERT_TRUE(gp().takeButton->node().activeInHierarchy());
    }
    Bonus& HouseBonus(int b) { return BonusController::Instance()->houses[0].bonuses[b]; }

    UIManager* ui = nullptr;
};

// Nothing is stored beforehand. The network time is 12:00 UTC, so the local midnight lies at 22:00
// UTC the same day, and gift 0 with its 5 min wait is due at 12:05.
TEST_F(TimeGiftPanelTest, AFirstStartSetsTheNextLocalMidnightAndOpensGiftZero) {
    TimeGiftPanel& g = Start();
    EXPECT_EQ(Stamp("hours24key"), Utc(2024, 3, 10, 22));
    EXPECT_EQ(CacheUtil::Get("currentGiftId", -1), 0);
    EXPECT_EQ(Stamp("nextTimeGiftKey"), Utc(2024, 3, 10, 12, 5, 0));
    EXPECT_TRUE(ui->sideBoostButtonPanel.giftOpenButtonPanel->activeSelf());
    EXPECT_TRUE(g.enabled());
    // Being opened is not the same as being ready: gift 0 is open because nothing precedes it, yet
    // its timer still runs. Gifts 1 to 4 wait for the one before them.
    for (int i = 0; i < 5; ++i) {
        const Reward& r = g.rewards[i];
        EXPECT_EQ(r.giftId, i);
        EXPECT_EQ(r.activeGO->activeSelf(), i == 0) << i;
        EXPECT_FALSE(r.takenGO->activeSelf()) << i;
        EXPECT_TRUE(r.timer->node().activeSelf()) << i;
        EXPECT_EQ(r.state, i == 0 ? TimeGiftState::OpenedCausePrevOpened : TimeGiftState::ClosedCausePrevNotOpened) << i;
    }
    EXPECT_EQ(g.rewards[0].timer->text, "5 min");
    EXPECT_EQ(g.rewards[1].timer->text, "90 min") << "1 h 30 min 20 s: seconds are not shown";
    EXPECT_EQ(g.rewards[0].effectText->text, "30 sec");
    // A count of spins has no unit, but the space after the number stays in the text.
    EXPECT_EQ(g.rewards[1].effectText->text, "2 ");
    EXPECT_EQ(Counter(), "00:05:00");
    // 5:00 less 61 s leaves 3:59. The frames run by Check add nothing to the countdown.
    FrameAfter(61s);
    Check();
    EXPECT_EQ(Counter(), "00:03:59");
    EXPECT_FALSE(g.takeButton->node().activeSelf()) << "the take buttons start hidden";
    EXPECT_TRUE(log.Contains("DateExist: False"));
}

// The stored midnight, 22:00, is still ahead of 12:00, so this is the same day and the index stays
// at 2. The gift's own stamp, 11:00, has passed, which makes it ready at once.
TEST_F(TimeGiftPanelTest, ASecondStartTheSameDayKeepsTheChainWithItsReadyGift) {
    StoreStamp("hours24key", Utc(2024, 3, 10, 22));
    StoreStamp("nextTimeGiftKey", Utc(2024, 3, 10, 11));
    CacheUtil::Set("currentGiftId", 2);
    TimeGiftPanel& g = Start();
    EXPECT_EQ(TimeGiftPanel::currentGiftId, 2);
    EXPECT_EQ(Stamp("nextTimeGiftKey"), Utc(2024, 3, 10, 11)) << "kept";
    EXPECT_EQ(g.rewards[0].state, TimeGiftState::Taken);
    // Gifts below the current index show their taken mark and hide their timer.
    EXPECT_TRUE(g.rewards[1].takenGO->activeSelf());
    EXPECT_FALSE(g.rewards[1].timer->node().activeSelf());
    EXPECT_TRUE(g.rewards[2].activeGO->activeSelf());
    EXPECT_EQ(Counter(), "READY");
    EXPECT_TRUE(g.takeButton->interactable);
}

// The stored midnight, 22:00 on the 9th, has passed by 12:00 on the 10th. That restarts the chain
// at gift 0, although gifts 3 and 4 were never taken, and moves the midnight on to the 10th.
TEST_F(TimeGiftPanelTest, TheFirstStartAfterLocalMidnightResetsAnUnfinishedChain) {
    StoreStamp("hours24key", Utc(2024, 3, 9, 22));
    CacheUtil::Set("currentGiftId", 3);
    TimeGiftPanel& g = Start();
    EXPECT_EQ(TimeGiftPanel::currentGiftId, 0);
    EXPECT_EQ(CacheUtil::Get("currentGiftId", -1), 0);
    EXPECT_EQ(Stamp("hours24key"), Utc(2024, 3, 10, 22));
    EXPECT_TRUE(g.rewards[0].activeGO->activeSelf());
    EXPECT_FALSE(g.rewards[0].takenGO->activeSelf());
}

// A device clock set to 2100 for one run, then put right: the chain's stamps from that run are
// not trusted; each timer starts again from now and the chain stays where it was.
TEST_F(TimeGiftPanelTest, StampsFarAheadOfTheNetworkTimeStartTheirTimersAgainFromNow) {
    StoreStamp("hours24key", Utc(2100, 1, 1, 22));
    StoreStamp("nextTimeGiftKey", Utc(2100, 1, 1, 12, 30));
    CacheUtil::Set("currentGiftId", 2);
    TimeGiftPanel& g = Start();
    // The midnight is computed anew without the restart that a passed midnight causes, so the
    // index stays at 2.
    EXPECT_EQ(Stamp("hours24key"), Utc(2024, 3, 10, 22));
    EXPECT_EQ(Stamp("nextTimeGiftKey"), Utc(2024, 3, 10, 12, 30)) << "gift 2 unlocks 30 min from now";
    EXPECT_EQ(TimeGiftPanel::currentGiftId, 2);
    EXPECT_EQ(g.rewards[0].state, TimeGiftState::Taken);
    EXPECT_EQ(log.Count("\"hours24key\" lies"), 1) << log.Dump();
    EXPECT_EQ(log.Count("\"nextTimeGiftKey\" lies"), 1) << log.Dump();
    EXPECT_EQ(Counter(), "00:30:00");
}

// Follows one gift through its whole course: the wait ends, the buttons appear, the click pays,
// and the next gift gets its own stamp.
TEST_F(TimeGiftPanelTest, TakingAReadyGiftPaysItAndStartsTheNextOne) {
    TimeGiftPanel& g = Start();
    FrameAfter(5min);
    Check();
    ASSERT_EQ(Counter(), "READY");
    OpenTakeButtons();
    // Read before the click, so that the test measures the 30 s added and not whatever time the
    // bonus already holds.
    const float boost = HouseBonus(0).activeTime;
    Click(*g.takeButton);
    EXPECT_NEAR(HouseBonus(0).activeTime, boost + 30, 0.2f);
    EXPECT_EQ(TimeGiftPanel::currentGiftId, 1);
    EXPECT_EQ(CacheUtil::Get("currentGiftId", -1), 1);
    EXPECT_TRUE(g.rewards[0].takenGO->activeSelf());
    EXPECT_TRUE(g.rewards[1].activeGO->activeSelf());
    // 12:00 plus the 5 min wait is 12:05, and gift 1's 1 h 30 min 20 s on top gives 13:35:20.
    EXPECT_EQ(Stamp("nextTimeGiftKey"), Utc(2024, 3, 10, 13, 35, 20)) << "network time of the take + the interval";
    EXPECT_FALSE(g.takeButton->node().activeSelf());
    EXPECT_FALSE(g.takeX2Button->node().activeSelf());
    Check();
    EXPECT_EQ(Counter(), "01:30:20");
}

// Index 5 is one past the last gift and stands for a finished chain. It is stored like the others,
// and the counter shows "DONE" in place of a time.
TEST_F(TimeGiftPanelTest, TakingGiftFourFinishesTheChain) {
    StoreStamp("hours24key", Utc(2024, 3, 10, 22));
    StoreStamp("nextTimeGiftKey", Utc(2024, 3, 10, 11));
    CacheUtil::Set("currentGiftId", 4);
    TimeGiftPanel& g = Start();
    OpenTakeButtons();
    Click(*g.takeButton);
    EXPECT_EQ(TimeGiftPanel::currentGiftId, 5);
    EXPECT_EQ(CacheUtil::Get("currentGiftId", -1), 5);
    EXPECT_TRUE(g.noMoreGiftsGO->activeSelf());
    Check();
    EXPECT_EQ(Counter(), "DONE");
}

TEST_F(TimeGiftPanelTest, AFreeSpinGiftTakenTwiceAddsFourAndAMoneyGiftNothing) {
    StoreStamp("hours24key", Utc(2024, 3, 10, 22));
    StoreStamp("nextTimeGiftKey", Utc(2024, 3, 10, 11));
    CacheUtil::Set("currentGiftId", 1);
    std::vector<std::string> placements;
    BonusController::rewardAdProvider = [&](std::function<void(bool)> done, const std::string& p) {
        placements.push_back(p);
        // Answers inside the call, so the reward is already paid when Click returns.
        done(true);
    };
    TimeGiftPanel& g = Start();
    RouletteGame& rg = *RouletteGame::Instance();
    const int spins = rg.freeSpin.freeSpins;
    OpenTakeButtons();
    Click(*g.takeX2Button);
    // Gift 1 is worth two spins and x2 doubles it, hence 2 * 2 = 4 on top of the spins held
    // before.
    EXPECT_EQ(rg.freeSpin.freeSpins, spins + 4);
    EXPECT_EQ(TimeGiftPanel::currentGiftId, 2);
    // Gift 2 (money) made ready by hand, taken once: nothing changes.
    StoreStamp("nextTimeGiftKey", Utc(2024, 3, 10, 11));
    // The new stamp has no effect on the panel until its periodic check has run.
    Check();
    const double money = data().money;
    OpenTakeButtons();
    Click(*g.takeButton);
    EXPECT_EQ(data().money, money);
    EXPECT_EQ(rg.freeSpin.freeSpins, spins + 4);
    EXPECT_EQ(TimeGiftPanel::currentGiftId, 3);
    // One entry in all: the plain take of gift 2 must not ask for an advert.
    EXPECT_EQ(placements, (std::vector<std::string>{"time_reward_ads_take_x2_2"}));
}

// When the advert reports failure the index does not move and the stamp stays in the past, so the
// same gift can still be taken.
TEST_F(TimeGiftPanelTest, AFailedAdvertLeavesTheGiftReady) {
    StoreStamp("hours24key", Utc(2024, 3, 10, 22));
    StoreStamp("nextTimeGiftKey", Utc(2024, 3, 10, 11));
    BonusController::rewardAdProvider = [](std::function<void(bool)> done, const std::string&) { done(false); };
    TimeGiftPanel& g = Start();
    OpenTakeButtons();
    Click(*g.takeX2Button);
    EXPECT_TRUE(log.Contains("Error get time reward"));
    EXPECT_EQ(TimeGiftPanel::currentGiftId, 0);
    Check();
    EXPECT_EQ(Counter(), "READY");
}

// Gift 0 is due at 12:05. The device at 12:06 makes it ready while network time is still 12:00, so
// once the device is put back the full 5 min remain.
TEST_F(TimeGiftPanelTest, ReadinessFollowsTheDeviceClockAndTheCountdownNetworkTime) {
    TimeGiftPanel& g = Start();
    device += 6min;  // the player moves the device clock; the network clock stands
    Check();
    EXPECT_EQ(Counter(), "READY");
    EXPECT_TRUE(g.IsCurrentGiftReady());
    device -= 6min;
    Check();
    EXPECT_EQ(Counter(), "00:05:00") << "back: counting down on network time";
}

// With five gifts the valid indices are 0 to 5, where 5 means all taken. A stored 9 therefore
// becomes 5 and the chain shows as finished.
TEST_F(TimeGiftPanelTest, StoredIndicesOutsideTheChainAreClampedWithAWarning) {
    StoreStamp("hours24key", Utc(2024, 3, 10, 22));
    CacheUtil::Set("currentGiftId", 9);
    TimeGiftPanel& g = Start();
    EXPECT_EQ(TimeGiftPanel::currentGiftId, 5);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"currentGiftId\" is 9"));
    for (const Reward& r : g.rewards) EXPECT_EQ(r.state, TimeGiftState::Taken);
    EXPECT_EQ(Counter(), "DONE");
}

TEST_F(TimeGiftPanelTest, AStoredIndexBelowZeroReadsAsGiftZero) {
    StoreStamp("hours24key", Utc(2024, 3, 10, 22));
    // Still an hour ahead, so gift 0 is the open gift but is not yet ready.
    StoreStamp("nextTimeGiftKey", Utc(2024, 3, 10, 13));
    CacheUtil::Set("currentGiftId", -3);
    TimeGiftPanel& g = Start();
    EXPECT_EQ(TimeGiftPanel::currentGiftId, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"currentGiftId\" is -3"));
    EXPECT_TRUE(g.rewards[0].activeGO->activeSelf());
}

// The button stays visible but cannot be pressed. No stamp may be written, because a stored one
// would make a later start take this for a chain already begun.
TEST_F(TimeGiftPanelTest, WithoutNetworkTimeTheFeatureStaysInertAndItsButtonSaysOffline) {
    TimeGiftPanel& g = Start(false);
    Frames(120);
    EXPECT_FALSE(g.enabled());
    EXPECT_TRUE(ui->sideBoostButtonPanel.giftOpenButtonPanel->activeSelf());
    EXPECT_FALSE(ui->sideBoostButtonPanel.giftOpenButton->interactable);
    EXPECT_EQ(Counter(), "OFFLINE");
    EXPECT_FALSE(PrefsStore::HasKey("hours24key"));
    EXPECT_FALSE(PrefsStore::HasKey("nextTimeGiftKey"));
}

}  // namespace
