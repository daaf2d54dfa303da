// Timed bonuses over the panel scene: the offer's wait, stay and ring, the timer texts, the
// activations, houses that are not shown, the saved state across quit, pause and bad values.
#include <gtest/gtest.h>

#include <cmath>

#include "RewardsUiTest.h"
#include "engine/platform/haptics/Haptics.h"
#include "game/data/CacheUtil.h"
#include "game/data/MainData.h"
#include "game/data/PrefsStore.h"
#include "game/rewards/BonusController.h"

namespace {

// Fixture that loads the panel scene with houses of three bonuses and drives their timers frame by
// frame. Tests change Bonus fields directly to skip long waits. Restart replaces the engine and
// scene under the test, so a Bonus must be fetched again through B() afterwards.
class BonusControllerTest : public RewardsUiTest {
protected:
    void SetUp() override {
        RewardsUiTest::SetUp();
        // Pulse counts live outside the engine object, so without this a count from an earlier
        // test would carry over.
        engine::Haptics::Reset();
    }

    // The houses go into the scene JSON before it loads. The one frame run here counts in every
    // expected time: a wait or a stored timer is already one dt shorter when this returns.
    BonusController& Start(int houses = 2) {
        LoadPanels([&](engine::Json& j) { rewards_scene::AddBonuses(j, houses); });
        Frames(1);
        return *BonusController::Instance();
    }
    // Tears the program down (after its quit, when asked) and starts it again on the same save.
    BonusController& Restart(bool quit) {
        // The order matters. The quit reaches the controller while its scene still exists, the
        // commit puts the settings in the save, and the store is then opened afresh from the same
        // directory before the new engine loads the scene.
        if (quit) eng->DeliverQuit();
        engine::SettingsStore::Current().Commit();
        eng.reset();
        engine::SettingsStore::ResetCurrent();
        engine::SettingsStore::OpenCurrent(saveDir);
        eng = std::make_unique<engine::Engine>(engine::EngineSettings{.fixedFrameTime = dt});
        scene = &eng->CreateScene("Test", 0);
        return Start();
    }
    Bonus& B(int house, int bonus) { return BonusController::Instance()->houses[house].bonuses[bonus]; }
    static bool Open(const engine::Ref<engine::Animator>& a) { return a->GetBool("isOpen"); }
    // Rounds to the nearest frame, because a quotient a hair under a whole number would lose a
    // frame if it were cut: 15 s at 60 frames a second is 900 frames.
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s / dt))); }
};

TEST_F(BonusControllerTest, AFreshOfferShowsAfterThirtyToFortySecondsAndDrainsOverThirty) {
    // The wait is random, so its range is checked under several seeds.
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        // The test framework has already run SetUp once. Taking it down before setting up again
        // gives each seed a fresh fixture and leaves one set up for the framework's own TearDown.
        TearDown();
        SetUp();
        eng.reset();
        // The seed is given when the engine is built, so the one from SetUp is replaced.
        eng = std::make_unique<engine::Engine>(engine::EngineSettings{.fixedFrameTime = dt, .seed = seed});
        scene = &eng->CreateScene("Test", 0);
        Start();
        Bonus& b = B(0, 0);
        // Just under 30, since the frame in Start() has already taken 1/60 s off the wait.
        ASSERT_GE(b.delayToShow, 29.9f);
        ASSERT_LE(b.delayToShow, 40.0f);
        // Starts at one for the frame Start() ran. The limit of 41 * 60 frames lies past the
        // longest wait, so an offer that never comes ends the loop and fails below.
        int frames = 1;
        while (!b.isShowing && frames < 41 * 60) {
            Frames(1);
            ++frames;
        }
        const double shownAt = frames * dt;
        EXPECT_GE(shownAt, 30.0);
        EXPECT_LE(shownAt, 40.0 + dt);
        Frames(1);
        EXPECT_TRUE(Open(b.showAnimator));
        EXPECT_NEAR(b.circleSlider->fillAmount, 1.0f, 0.01f);
        Seconds(15);
        // The ring shows the share of the 30 s stay that is left: 15 s and one frame in, that is
        // 0.4994.
        EXPECT_NEAR(b.circleSlider->fillAmount, 0.5f, 0.01f);
        EXPECT_TRUE(b.isShowing);
        Seconds(15.1);
        EXPECT_FALSE(b.isShowing) << "gone after 30 s";
        EXPECT_FALSE(Open(b.showAnimator));
        // The new wait began when the offer left, about 0.1 s ago, so even the shortest one of 30
        // s is still above 29.
        EXPECT_GE(b.delayToShow, 29.0f) << "a new wait";
    }
}

TEST_F(BonusControllerTest, TimerTextsPadMinutesBelowTenMinutesOnly) {
    Start();
    Bonus& b = B(0, 1);
    struct Case {
        float left;
        const char* text;
    } cases[] = {{600, "10:00"}, {599.5f, "09:59"}, {5, "00:05"}, {6000, "100:00"}, {61.9f, "01:01"}};
    for (const Case& c : cases) {
        b.activeTime = c.left;
        b.isActive = true;
        // A tick of zero seconds writes the text without using up time. Fractions are cut and not
        // rounded: 599.5 becomes 599 s, which is 9 min 59 s. Minutes are not carried into hours,
        // so 6000 s reads 100:00.
        b.TickActive(0);
        EXPECT_EQ(b.timeText->text, c.text) << c.left;
    }
}

TEST_F(BonusControllerTest, ActivationsAddUpAndTheFirstTickAlreadyWritesTheTruncatedTime) {
    Start();
    Bonus& b = B(0, 0);
    // Zero stands for the default length, which gives 120 s.
    b.Activate(0);
    EXPECT_TRUE(b.isActive);
    EXPECT_EQ(b.activeTime, 120);
    Frames(1);
    // After one frame 119.98 s are left, cut to 119 s, hence 01:59 and not 02:00.
    EXPECT_EQ(b.timeText->text, "01:59");
    EXPECT_TRUE(Open(b.timeAnimator));
    EXPECT_FALSE(Open(b.showAnimator));

    Bonus& c = B(0, 2);
    // No frame runs between the two calls, so the sum is exact.
    c.Activate(30);
    c.Activate(60);
    EXPECT_EQ(c.activeTime, 90);

    // Running out closes the timer; the last frame leaves the text as it was.
    Bonus& d = B(0, 1);
    // 0.05 s is three frames. Two frames leave about 0.017 s; two more carry it past the end even
    // if rounding left a trace after the third. The time then stops at exactly 0 and does not go
    // negative.
    d.Activate(0.05f);
    Frames(2);
    EXPECT_TRUE(d.isActive);
    Frames(2);
    EXPECT_FALSE(d.isActive);
    EXPECT_EQ(d.activeTime, 0);
    EXPECT_FALSE(Open(d.timeAnimator));
}

TEST_F(BonusControllerTest, AnActiveBonusHoldsItsOfferBackUntilItEnds) {
    Start();
    Bonus& b = B(0, 0);
    // 50 s outlasts the longest wait of 40 s, so after 45 s the wait has surely run out while the
    // bonus is still on.
    b.Activate(50);
    Seconds(45);
    EXPECT_FALSE(b.isShowing);
    EXPECT_LT(b.delayToShow, 0) << "the wait went on running";
    Seconds(5.1);
    EXPECT_FALSE(b.isActive);
    EXPECT_TRUE(b.isShowing) << "shows in the frame the bonus ends";
}

TEST_F(BonusControllerTest, AHouseOtherThanZeroIsNeverShownButItsBonusesRun) {
    Start();
    engine::Node* house1 = eng->FindNode("MainCanvas")->Find("UI/House1");
    B(1, 0).Activate(10);
    Frames(1);
    EXPECT_FALSE(house1->activeSelf());
    EXPECT_TRUE(eng->FindNode("MainCanvas")->Find("UI/House0")->activeSelf());
    Seconds(5);
    EXPECT_NEAR(B(1, 0).activeTime, 5, 0.05);
    // About 41 s have now passed, more than the longest wait of 40 s. An offer that came up at the
    // earliest, after 30 s, would stay until 60 s, so bonus 1 must be showing whatever wait was
    // drawn.
    Seconds(36);
    EXPECT_FALSE(B(1, 0).isActive);
    EXPECT_TRUE(B(1, 1).isShowing) << "its offer came up unseen";
    EXPECT_FALSE(house1->activeSelf());
}

TEST_F(BonusControllerTest, AnOfferPressAsksForAnAdvertAndOnlyAWatchedOneActivates) {
    Start();
    // Brings up all three offers at once without a wait of 30 s or more.
    for (int i = 0; i < 3; ++i) B(0, i).delayToShow = 0;
    Frames(20);
    ASSERT_TRUE(B(0, 0).isShowing);
    // No advert provider: the press does nothing.
    Click(*B(0, 0).button);
    EXPECT_FALSE(B(0, 0).isActive);
    EXPECT_TRUE(B(0, 0).isShowing);

    std::string placement;
    bool answer = false;
    // Answers at once with the current value of `answer`, which is captured by reference, so the
    // test decides the result of the next press by changing it.
    BonusController::rewardAdProvider = [&](BonusController::AdResult done, const std::string& p) {
        placement = p;
        done(answer);
    };
    Click(*B(0, 0).button);
    EXPECT_EQ(placement, "bonus_0");
    EXPECT_TRUE(log.Contains("Report Score failed"));
    EXPECT_FALSE(B(0, 0).isActive);

    answer = true;
    Click(*B(0, 0).button);
    EXPECT_TRUE(B(0, 0).isActive);
    EXPECT_NEAR(B(0, 0).activeTime, 120, 0.1);
    // One pulse so far: the press without a provider and the refused advert gave none.
    EXPECT_EQ(engine::Haptics::Count(engine::HapticType::Light), 1);
    // `answer` is still true, so this press gets its pulse. Only the press leaves bonus 2 off; a
    // direct Activate does add to its time.
    Click(*B(0, 2).button);
    EXPECT_FALSE(B(0, 2).isActive) << "a VIP bonus is not activated";
    EXPECT_EQ(engine::Haptics::Count(engine::HapticType::Light), 2);
}

TEST_F(BonusControllerTest, QuittingWithTimeLeftFindsTheBonusActiveWithItsTimerOpenAfterARestart) {
    Start();
    B(0, 1).Activate(75.5f);
    B(0, 1).activeTime = 75.5f;
    Restart(true);
    EXPECT_TRUE(B(0, 1).isActive);
    EXPECT_FLOAT_EQ(B(0, 1).activeTime, 75.5f - static_cast<float>(dt)) << "loaded at 75.5, then one frame";
    EXPECT_TRUE(Open(B(0, 1).timeAnimator)) << "open in the first frame";
    // 75.48 s is cut to 75 s, which is 1 min 15 s.
    EXPECT_EQ(B(0, 1).timeText->text, "01:15");
    EXPECT_FALSE(B(0, 0).isActive);
}

TEST_F(BonusControllerTest, APauseSavesTooSoAKilledPausedGameKeepsItsTime) {
    Start();
    B(0, 0).Activate(40);
    Frames(1);
    const float left = B(0, 0).activeTime;
    eng->PostPause(true);
    // The posted pause is handled in this frame, which is where the state gets saved.
    Frames(1);
    Restart(false);  // killed while paused: no quit
    EXPECT_TRUE(B(0, 0).isActive);
    // The single dt is the frame in Start() after the restart; the paused frame took nothing off.
    EXPECT_NEAR(B(0, 0).activeTime, left - dt, 1e-4);
}

TEST_F(BonusControllerTest, AStoredTimeThatIsNegativeOrNoNumberIsResetWithAWarningNamingTheKey) {
    CacheUtil::Set("House0Bonus0isActive", true);
    CacheUtil::Set("House0Bonus0activeTime", -5.0f);
    CacheUtil::Set("House0Bonus1isActive", true);
    // Written past CacheUtil, because a text value under this key cannot come from its float call.
    PrefsStore::SetString("House0Bonus1activeTime", "soon");
    CacheUtil::Set("House0Bonus2isActive", true);
    CacheUtil::Set("House0Bonus2activeTime", 50.0f);
    CacheUtil::Set("money", 777.0);
    // The values are also in PrefsStore. With the cached copies gone, loading has to read and
    // check the stored ones.
    CacheUtil::boolDictionary.clear();
    CacheUtil::floatDictionary.clear();
    CacheUtil::doubleDictionary.clear();
    Start();
    // The stored flag said true; a bad time switches the bonus off as well.
    EXPECT_FALSE(B(0, 0).isActive);
    EXPECT_EQ(B(0, 0).activeTime, 0);
    EXPECT_FALSE(B(0, 1).isActive);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'House0Bonus0activeTime' is negative"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'House0Bonus1activeTime' is not a number"));
    EXPECT_TRUE(B(0, 2).isActive) << "the rest of the save stays";
    EXPECT_EQ(MainData::Instance()->money, 777);
}

TEST_F(BonusControllerTest, DeletePPRemovesBothKeysOfEveryBonus) {
    Start();
    BonusController::Instance()->SaveState();
    // Shows that saving writes keys for an idle bonus in the hidden house too, so the loop below
    // cannot pass merely because nothing was stored.
    EXPECT_TRUE(PrefsStore::HasKey("House1Bonus2activeTime"));
    MainData::ClearGamePP();
    for (int h = 0; h < 2; ++h)
        for (int b = 0; b < 3; ++b) {
            EXPECT_FALSE(PrefsStore::HasKey(B(h, b).ActiveKey()));
            EXPECT_FALSE(PrefsStore::HasKey(B(h, b).TimeKey()));
        }
}

}  // namespace
