// The roulette: rest angles and the reward paid, the take button's delay, take x2 through the
// advert provider, the money slot, the spin button, and the free-spin timer on network time
// (first run, catching up after hours closed, the maximum) with bad stored counts.
#include "game/rewards/RouletteGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "NetRewardsTest.h"
#include "engine/core/Time.h"
#include "game/data/CacheUtil.h"
#include "game/rewards/BonusController.h"
#include "game/rewards/RouletteFreeSlot.h"
#include "game/ui/UIManager.h"

using namespace std::chrono_literals;

namespace {

// Boost 30, auto tap 20, one free spin, money, boost 60, two free spins.
engine::Json SixRewards() {
    // A reward's place in the array is its slot number, which the tests write into rolledValue: 2
    // is one free spin, 3 is money. Six slots make each one 60 degrees wide.
    return engine::Json::array({{{"type", 0}, {"effect", 30}},
                                {{"type", 1}, {"effect", 20}},
                                {{"type", 4}, {"effect", 1}},
                                {{"type", 3}, {"effect", 500}},
                                {{"type", 0}, {"effect", 60}},
                                {{"type", 4}, {"effect", 2}}});
}

// Fixture for a wheel of six slots with one house of bonuses to receive its boosts. Tests either
// spin for real or set a slot just short of its rest angle, then go through SpinToEnd, WaitForTake
// and a click on a take button. Start() must come first, as it sets `ui`, which the helpers read.
class RouletteGameTest : public NetRewardsTest {
protected:
    void TearDown() override {
        // The provider is static and the tests' lambdas refer to their own locals, so it must not
        // outlive the test.
        BonusController::rewardAdProvider = nullptr;
        NetRewardsTest::TearDown();
    }
    // The scene with a wheel, a house of bonuses and (unless `net` is false) a TimeManager.
    RouletteGame& Start(bool net = true, engine::Json extra = engine::Json::object()) {
        // Replaces the test server's address with one that gives no time. This has to happen
        // before the scene loads and the manager asks.
        if (!net) TimeManager::netTimeUrl = "http://127.0.0.1:9/";
        LoadPanels([&](engine::Json& j) {
            AddManager(j, "TimeManager");  // first: its clock advances before the features read it
            rewards_scene::AddBonuses(j, 1);
            rewards_scene::AddRoulette(j, SixRewards(), extra);
        });
        ui = UIManager::Instance();
        Settle();
        return *RouletteGame::Instance();
    }
    RouletteGame& rg() { return *RouletteGame::Instance(); }
    // Bonus 0 receives the boost rewards and bonus 1 the auto tap ones.
    Bonus& HouseBonus(int b) { return BonusController::Instance()->houses[0].bonuses[b]; }
    engine::Node& TakeNode() { return ui->rouletteWinPanel.rouletteTakeRewardButton->node(); }
    engine::Node& TakeX2Node() { return ui->rouletteWinPanel.rouletteTakeX2RewardButton->node(); }
    // The side badge: spins held, else the time to the next one, else "OFFLINE".
    std::string TimerText() { return ui->sideBoostButtonPanel.rouletteNextFreeSpinText->text; }
    // The time to the next free spin, whatever the badge shows.
    std::string Countdown() { return TimeStamp::DurationText(rg().freeSpin.GetTimeToReward()); }
    // Frames until the running spin has ended (at most 30 s).
    int SpinToEnd() {
        int frames = 0;
        while (rg().isSpinning && frames < 1800) {
            Frames(1);
            ++frames;
        }
        EXPECT_FALSE(rg().isSpinning) << "the spin never ended";
        return frames;
    }
    // Frames until the take button shows (at most 5 s).
    void WaitForTake() {
        for (int i = 0; i < 300 && !TakeNode().activeInHierarchy(); ++i) Frames(1);
        ASSERT_TRUE(TakeNode().activeInHierarchy());
        Frames(30);  // the panel's show animation
    }
    static float Wrapped(float degrees) {
        // fmod keeps the sign, so -90 stays -90 and needs a full turn added to become 270.
        float a = std::fmod(degrees, 360.0f);
        return a < 0 ? a + 360 : a;
    }

    UIManager* ui = nullptr;
};

TEST_F(RouletteGameTest, EverySlotRestsAtItsAngleAndPaysItsOwnReward) {
    RouletteGame& r = Start();
    r.ShowPanel();
    std::set<int> seen;
    // The slots come at random, so it spins until each of the six has been seen, with a limit of
    // 60.
    for (int spin = 0; spin < 60 && seen.size() < 6; ++spin) {
        r.Spin();
        // The slot is settled as the spin starts; the turning only leads up to it.
        const int slot = r.rolledValue;
        ASSERT_GE(slot, 0);
        ASSERT_LT(slot, 6);
        const float start = r.rotation;
        // The wheel starts ten or eleven full turns above the slot's angle and counts down. Slot 2
        // starts at 3720 or 4080 degrees; taking off 120 and dividing by 360 gives 10 or 11.
        const float turns = (start - slot * 60.0f) / 360.0f;
        EXPECT_TRUE(turns == 10 || turns == 11) << "start angle " << start;
        SpinToEnd();
        EXPECT_EQ(r.rotation, RouletteGame::RestAngle(slot)) << "slot " << slot;
        // The wheel keeps the angle of the frame before the stop: within one frame's step of the rest.
        const float drawn = Wrapped(r.spinnerTr->transform.localEulerAngles().z);
        const float rest = Wrapped(RouletteGame::RestAngle(slot));
        float gap = std::fabs(drawn - rest);
        // Takes the shorter way round: 355 and 5 degrees differ by 350 as numbers but by 10 on the
        // wheel.
        gap = std::min(gap, 360 - gap);
        EXPECT_LT(gap, 25.0f) << "slot " << slot << " drawn at " << drawn;

        const auto& d = r.bonuses[slot];
        const int spinsBefore = r.freeSpin.freeSpins;
        WaitForTake();
        // Read just before the click, because time from earlier spins may still be running and the
        // reward is added to it.
        const float boostBefore = HouseBonus(0).activeTime, autoBefore = HouseBonus(1).activeTime;
        const float frameTicks = 2.0f / 60.0f;  // the bonus counts down through the click's frames
        Click(*ui->rouletteWinPanel.rouletteTakeRewardButton);
        EXPECT_FALSE(ui->rouletteWinPanel.currentAnimator->GetBool("IsShow")) << "take closes the win panel";
        switch (d.type) {
            case BonusType::Boost:
                // With 10 s left and an effect of 30, about 39.97 s are expected. The max covers a
                // bonus that runs out during the click, where the reward starts from zero.
                EXPECT_NEAR(HouseBonus(0).activeTime, std::max(0.0f, boostBefore - frameTicks) + d.effect, 0.2f) << "slot " << slot;
                break;
            case BonusType::AutoClick:
                EXPECT_NEAR(HouseBonus(1).activeTime, std::max(0.0f, autoBefore - frameTicks) + d.effect, 0.2f) << "slot " << slot;
                break;
            case BonusType::FreeSpin:
                EXPECT_EQ(r.freeSpin.freeSpins, spinsBefore + d.EffectInt()) << "slot " << slot;
                break;
            default:
                EXPECT_EQ(r.freeSpin.freeSpins, spinsBefore);
        }
        // Added only after the payout was checked, so a slot counts as seen once its whole path
        // has run.
        seen.insert(slot);
    }
    EXPECT_EQ(seen.size(), 6u) << "60 spins from the seeded random reach every slot";
}

TEST_F(RouletteGameTest, TheTakeButtonShowsTwoSecondsAfterTheSpinEnds) {
    RouletteGame& r = Start();
    r.Spin();
    SpinToEnd();
    // The double reward is on offer at once, while the plain one is held back.
    EXPECT_TRUE(TakeX2Node().activeInHierarchy());
    EXPECT_FALSE(TakeNode().activeInHierarchy());
    const double ended = engine::Time::time();
    while (!TakeNode().activeInHierarchy() && engine::Time::time() - ended < 5) Frames(1);
    const double waited = engine::Time::time() - ended;
    // The small allowance below 2 s is for rounding. Above it, one frame is the step in which the
    // button can appear and the extra half covers rounding again.
    EXPECT_GE(waited, 2.0 - 1e-4);
    EXPECT_LE(waited, 2.0 + 1.5 / 60) << "the first frame after 2 s";
    EXPECT_EQ(log.Count("AddFreeSpin"), 0);
}

TEST_F(RouletteGameTest, TakeX2PaysTwiceOnlyForAWatchedAdvert) {
    RouletteGame& r = Start();
    r.ShowPanel();
    Click(*ui->rouletteWinPanel.rouletteTakeX2RewardButton);  // no provider: nothing happens
    std::vector<std::string> placements;
    bool watched = false;
    // Records each request and answers at once with the current value of `watched`.
    BonusController::rewardAdProvider = [&](std::function<void(bool)> done, const std::string& placement) {
        placements.push_back(placement);
        done(watched);
    };
    struct Case {
        int slot;
        const char* what;
    } cases[] = {{0, "boost 30 gives 60 s"}, {2, "one free spin gives two"}};
    for (const Case& c : cases) {
        // Put the wheel at rest on the slot, as the end of its spin leaves it.
        r.rolledValue = c.slot;
        // One degree short of rest and marked as spinning, so the game itself finishes the spin
        // and opens the win panel as after a real one, but on a chosen slot.
        r.rotation = RouletteGame::RestAngle(c.slot) + 1;
        r.isSpinning = true;
        SpinToEnd();
        WaitForTake();
        // Read before both clicks, which is why the sum below allows for four frames, two for each
        // click.
        const float boost = HouseBonus(0).activeTime;
        const int spins = r.freeSpin.freeSpins;
        // The refused advert comes first, and the watched one then has to work on the same open
        // panel.
        watched = false;
        Click(*ui->rouletteWinPanel.rouletteTakeX2RewardButton);
        EXPECT_EQ(log.Count("Error get free spin"), 1) << c.what;
        EXPECT_TRUE(ui->rouletteWinPanel.currentAnimator->GetBool("IsShow")) << "a failed advert leaves the panel open";
        EXPECT_TRUE(TakeNode().activeInHierarchy());
        watched = true;
        Click(*ui->rouletteWinPanel.rouletteTakeX2RewardButton);
        EXPECT_FALSE(ui->rouletteWinPanel.currentAnimator->GetBool("IsShow")) << c.what;
        // Twice the slot's 30 s is added to what was left of the boost.
        if (c.slot == 0) EXPECT_NEAR(HouseBonus(0).activeTime, std::max(0.0f, boost - 4.0f / 60) + 60, 0.2f) << c.what;
        else EXPECT_EQ(r.freeSpin.freeSpins, spins + 2) << c.what;
        // Emptied so that the next case again expects exactly one error line.
        log.Clear();
    }
    // Two cases with two clicks each make four requests. The first click of the test came before
    // there was a provider and is not among them.
    EXPECT_EQ(placements, (std::vector<std::string>(4, "roulette_ads_take_x2_reward")));
}

TEST_F(RouletteGameTest, AMoneySlotShowsZeroAndPaysNothing) {
    RouletteGame& r = Start();
    r.ShowPanel();
    // Slot 3 holds the money reward. Its look is entry 0 of bonusGOs, and the other three must be
    // off.
    RouletteFreeSlot& money = *r.slots[3];
    EXPECT_TRUE(money.bonusGOs[0]->activeSelf());
    for (int k = 1; k < 4; ++k) EXPECT_FALSE(money.bonusGOs[k]->activeSelf()) << k;
    // The slot's effect is 500, yet neither the wheel nor the win panel shows that number.
    EXPECT_EQ(money.descriptionText[0]->text, "0");
    EXPECT_EQ(r.slots[0]->descriptionText[2]->text, "30") << "a boost slot shows its seconds";
    r.rolledValue = 3;
    r.rotation = RouletteGame::RestAngle(3) + 1;
    r.isSpinning = true;
    SpinToEnd();
    EXPECT_EQ(ui->rouletteWinPanel.rouletteRewardValueText->text, "0");
    EXPECT_EQ(ui->rouletteWinPanel.rouletteRewardUnitText->text, "");
    EXPECT_TRUE(ui->rouletteWinPanel.rouletteWinRewardMoney->node().activeSelf());
    EXPECT_FALSE(ui->rouletteWinPanel.rouletteWinRewardBoost->node().activeSelf());
    const int spins = r.freeSpin.freeSpins;
    // Balance and spins are noted before the take, so the checks below compare against what the
    // player held and not against fixed numbers.
    const double money0 = data().money;
    WaitForTake();
    Click(*ui->rouletteWinPanel.rouletteTakeRewardButton);
    EXPECT_EQ(r.freeSpin.freeSpins, spins);
    EXPECT_EQ(data().money, money0);
    EXPECT_FALSE(HouseBonus(0).isActive);
    EXPECT_FALSE(HouseBonus(1).isActive);
}

TEST_F(RouletteGameTest, TheSpinButtonSpendsAFreeSpinSaysSoWhileTurningAndShowsTheCountdownWithoutOne) {
    RouletteGame& r = Start();
    Frames(1);
    ASSERT_EQ(r.freeSpin.freeSpins, 1) << "a first run holds one";
    engine::Button& spin = *r.spinButton;
    EXPECT_TRUE(spin.interactable);
    EXPECT_EQ(r.spinButtonText->text, "SPIN");
    Click(spin);
    EXPECT_TRUE(r.isSpinning);
    EXPECT_EQ(r.freeSpin.freeSpins, 0);
    // The fallback of -1 tells a stored zero from a missing key.
    EXPECT_EQ(CacheUtil::Get("freeSpinsCount", -1), 0);
    EXPECT_FALSE(spin.interactable);
    EXPECT_EQ(r.spinButtonText->text, "GOOD LUCK!");
    // The angle falls as the wheel turns, and a new spin would put it back up to ten turns or
    // more. A lower angle after the second click therefore proves that the first spin simply went
    // on.
    const float angle = r.rotation;
    Click(spin);  // refused: none held
    EXPECT_LT(r.rotation, angle);
    EXPECT_EQ(r.freeSpin.freeSpins, 0);
    SpinToEnd();
    Frames(1);
    // With no spin held, the button and the side badge show the same countdown.
    EXPECT_EQ(r.spinButtonText->text, TimerText());
    // Only the hours are compared: a first-run interval of 2 h 5 s has just begun.
    EXPECT_EQ(r.spinButtonText->text.substr(0, 3), "02:");
}

TEST_F(RouletteGameTest, AFirstRunCountsDownFromTheIntervalAndAddsASpinAtTheStamp) {
    // Fixes the moment before the scene loads, because the first stamp is counted from it.
    SetNow(Utc(2024, 3, 10, 12, 0, 0));
    RouletteGame& r = Start();
    Frames(1);
    EXPECT_TRUE(r.freeSpin.isActive);
    EXPECT_EQ(r.freeSpin.freeSpins, 1);
    const Instant stamp = Stamp("FreeSpin");
    // Noon plus the interval of 2 h 5 s.
    EXPECT_EQ(stamp, Utc(2024, 3, 10, 14, 0, 5));
    EXPECT_EQ(TimerText(), "FREE") << "a spin is held: the badge says so, not when the next comes";
    EXPECT_EQ(Countdown(), "02:00:05");
    FrameAfter(1s);
    EXPECT_EQ(Countdown(), "02:00:04");
    // With the second before, 2 h 4 s of the 2 h 5 s interval are gone, all but one second of it
    // in this single frame.
    FrameAfter(2h + 3s);
    EXPECT_EQ(Countdown(), "00:00:01");
    // Lands exactly on the stamp, which shows that the spin is due at that moment and not only
    // after it.
    FrameAfter(1s);
    EXPECT_EQ(r.freeSpin.freeSpins, 2);
    EXPECT_EQ(CacheUtil::Get("freeSpinsCount", -1), 2);
    // The new stamp is 16:00:10, reckoned from the old one and not from the time of the frame.
    EXPECT_EQ(Stamp("FreeSpin"), stamp + 2h + 5s) << "one interval after the old stamp";
    EXPECT_EQ(Countdown(), "02:00:05");
    EXPECT_EQ(TimerText(), "2 FREE");
    EXPECT_EQ(log.Count("AddFreeSpin"), 1);
}

TEST_F(RouletteGameTest, TenHoursClosedCatchUpOneSpinPerFrameToTheMaximum) {
    SetNow(Utc(2024, 3, 10, 22));
    CacheUtil::Set("freeSpinsCount", 1);
    StoreStamp("FreeSpin", Utc(2024, 3, 10, 14, 0, 5));  // set at 12:00, closed since
    // Loads the scene without Start(), since Settle would run through the very frames whose counts
    // are to be recorded.
    LoadPanels([&](engine::Json& j) {
        AddManager(j, "TimeManager");  // first: its clock advances before the features read it
        rewards_scene::AddBonuses(j, 1);
        rewards_scene::AddRoulette(j, SixRewards());
    });
    ui = UIManager::Instance();
    RouletteGame& r = rg();
    std::vector<int> counts;
    for (int i = 0; i < 400 && counts.size() < 4; ++i) {
        eng->RunFrame();
        // Recording starts with the first frame in which the timer is active, so frames spent
        // waiting for network time do not count.
        if (r.freeSpin.isActive) counts.push_back(r.freeSpin.freeSpins);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(counts.size(), 4u) << "network time never came";
    // The stamp 14:00:05 is due and moves to 16:00:10 for the second spin, then to 18:00:15 for
    // the third. That one is due as well by 22:00, but three spins are the limit.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 3})) << "from the frame after network time came: one per frame, up to three";
    EXPECT_EQ(Countdown(), "00:00:00") << "at the maximum no time is left";
    EXPECT_EQ(TimerText(), "3 FREE");
    EXPECT_EQ(CacheUtil::Get("freeSpinsCount", -1), 3);
    EXPECT_EQ(Stamp("FreeSpin"), Utc(2024, 3, 10, 18, 0, 15)) << "two intervals later; still in the past";
}

TEST_F(RouletteGameTest, AFreeSpinRewardAboveTheMaximumStaysAndTheTimerAddsNone) {
    // Starts at the maximum of three, so that one reward goes above it.
    CacheUtil::Set("freeSpinsCount", 3);
    RouletteGame& r = Start();
    Frames(1);
    r.rolledValue = 2;  // one free spin
    r.rotation = RouletteGame::RestAngle(2) + 1;
    r.isSpinning = true;
    SpinToEnd();
    WaitForTake();
    Click(*ui->rouletteWinPanel.rouletteTakeRewardButton);
    EXPECT_EQ(r.freeSpin.freeSpins, 4);
    EXPECT_EQ(CacheUtil::Get("freeSpinsCount", -1), 3) << "a reward reaches the store with the next change";
    // Ten hours would be enough for four intervals, so a timer that ignored the limit would show
    // here.
    FrameAfter(10h);
    Frames(3);
    EXPECT_EQ(r.freeSpin.freeSpins, 4) << "no timer spin while four are held";
    EXPECT_EQ(TimerText(), "4 FREE");
    EXPECT_EQ(log.Count("AddFreeSpin"), 0);
}

TEST_F(RouletteGameTest, AStoredCountBelowZeroReadsAsZeroWithAWarningAndABadStampAsNone) {
    // The bad values are stored before Start(), since the wheel reads them as the scene loads.
    PrefsStore::SetInt("freeSpinsCount", -5);
    PrefsStore::SetString("FreeSpin", "soon");
    PrefsStore::SetInt("money", 77);
    RouletteGame& r = Start();
    // Zero and not the single spin of a first run: the key exists, so only its value is corrected.
    EXPECT_EQ(r.freeSpin.freeSpins, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"freeSpinsCount\" is -5"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"FreeSpin\" is not a time stamp"));
    EXPECT_EQ(PrefsStore::GetInt("money", 0), 77) << "the rest of the save stays";
    Frames(2);
    EXPECT_NE(PrefsStore::GetString("FreeSpin", ""), "soon") << "counted as none: a new stamp is set";
    // With no spin held the badge shows the countdown, here a full interval from the new stamp.
    EXPECT_EQ(TimerText(), "02:00:05");
}

// A device clock set to 2100 for one run, then put right: the timer counts from now again.
TEST_F(RouletteGameTest, AFreeSpinStampFarInTheFutureStartsTheTimerAgainFromNow) {
    SetNow(Utc(2024, 3, 10, 12));
    // Taken at its word, this stamp would hold back the next spin for some 75 years. A stamp set
    // by the timer lies at most one interval ahead.
    StoreStamp("FreeSpin", Utc(2100, 1, 1));
    Start();
    Frames(1);
    EXPECT_EQ(Stamp("FreeSpin"), Utc(2024, 3, 10, 14, 0, 5));
    EXPECT_EQ(Countdown(), "02:00:05");
    // The new stamp is in range, so the warning does not come again in later frames.
    EXPECT_EQ(log.Count("\"FreeSpin\" lies"), 1) << log.Dump();
}

TEST_F(RouletteGameTest, AStoredCountAboveNinetyNineReadsAsNinetyNine) {
    PrefsStore::SetInt("freeSpinsCount", 500);
    RouletteGame& r = Start();
    // Cut to 99 and not to the timer's limit of three, which only governs the spins that time
    // adds.
    EXPECT_EQ(r.freeSpin.freeSpins, 99);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"freeSpinsCount\" is 500"));
    log.Clear();
}

TEST_F(RouletteGameTest, WithoutNetworkTimeTheTimerStaysDormantTheWheelStillSpinsAndTheBadgeSaysOffline) {
    RouletteGame& r = Start(false);
    Frames(5);
    EXPECT_FALSE(r.freeSpin.isActive);
    // The first run's spin is held, and a held spin is shown whether or not there is network time.
    EXPECT_EQ(TimerText(), "FREE");
    // Spends the only spin, so the badge has nothing left to show but the state of the timer.
    Click(*r.spinButton);
    EXPECT_TRUE(r.isSpinning);
    SpinToEnd();
    Frames(1);
    EXPECT_EQ(TimerText(), "OFFLINE");
    EXPECT_EQ(r.spinButtonText->text, "OFFLINE") << "never a blank button";
    // No stamp is made from the device clock in place of network time.
    EXPECT_FALSE(PrefsStore::HasKey("FreeSpin"));
}

}  // namespace
