// The tap boost: taps on the game view during play, its duration after the latest tap, taps
// on the UI and outside play, holding, and the cue it shows.
#include <gtest/gtest.h>

#include "RewardsUiTest.h"
#include "engine/platform/haptics/Haptics.h"
#include "game/data/MainData.h"
#include "game/rewards/ClickBoost.h"
#include "game/ui/UIManager.h"

namespace {

using State = MainData::GameState;

// Fixture with a ClickBoost in the scene, an inactive cue for it to show and a button that covers
// part of the screen. Start() brings the game into play, and tests then tap at kGameView or on the
// button and read the boost's flag, the cue and the pulse count.
class ClickBoostTest : public RewardsUiTest {
protected:
    // A screen point clear of the Blocker, so a tap here reaches the game view.
    static constexpr engine::Vec2 kGameView{540, 900};

    ClickBoost& Start() {
        engine::Haptics::Reset();
        LoadPanels([](engine::Json& j) {
            engine::Json* ui = FindEntry(j, "MainCanvas/UI");
            (*ui)["children"].push_back({{"name", "Cue"}, {"active", false}, {"scripts", {{{"type", "RectTransform"}}}}});
            (*ui)["children"].push_back(
                {{"name", "Blocker"},
                 {"scripts",
                  {{{"type", "RectTransform"}, {"fields", {{"anchoredPosition", {0, 600}}, {"sizeDelta", {300, 200}}}}},
                   {{"type", "Image"}},
                   {{"type", "Button"}}}}});
            // 0.5 s is 30 frames, the limit the frame counts in the tests are built around.
            AddManager(j, "ClickBoost", {{"activateDuration", 0.5}, {"activatedCue", Ref("MainCanvas/UI/Cue")}});
        });
        Frames(2);
        // The start panel is put away and the state set by hand, because a tap counts only during
        // play.
        UIManager::Instance()->HideTapToStartPanel(true);
        MainData::Instance()->gameState = State::PlayingGame;
        Frames(1);
        return *ClickBoost::Instance();
    }
    // A tap that counts gives one light pulse while vibration is on, so this is also the number of
    // taps accepted.
    int Pulses() { return engine::Haptics::Count(engine::HapticType::Light); }
    engine::Node* Cue() { return eng->FindNode("MainCanvas")->Find("UI/Cue"); }
};

TEST_F(ClickBoostTest, TapsPointFourSecondsApartKeepItOnAndAPauseOverHalfASecondEndsIt) {
    ClickBoost& boost = Start();
    EXPECT_FALSE(boost.isActivated);
    bool alwaysOn = true;
    for (int tap = 0; tap < 5; ++tap) {
        Tap(kGameView);
        for (int f = 0; f < 22; ++f) {  // 2 frames of the tap + 22 = 0.4 s
            // Checked before each frame, so the moment right after the tap is covered too. Any
            // lapse in the 110 frames leaves alwaysOn false for good.
            alwaysOn = alwaysOn && boost.isActivated && Cue()->activeSelf();
            Frames(1);
        }
    }
    EXPECT_TRUE(alwaysOn);
    EXPECT_EQ(Pulses(), 5);
    Frames(5);  // 29 frames after the last press: under 0.5 s
    EXPECT_TRUE(boost.isActivated);
    // 32 frames after the last press, past the 30 that the boost lasts.
    Frames(3);
    EXPECT_FALSE(boost.isActivated);
    EXPECT_FALSE(Cue()->activeSelf());
}

TEST_F(ClickBoostTest, HoldingTheFingerDownCountsOnlyTheFrameThePressBegins) {
    ClickBoost& boost = Start();
    engine::Input::InjectPointerDown(kGameView);
    Frames(60);
    // The press switched it on for 0.5 s, and holding did not renew that, so it is over well
    // before the 60 frames are.
    EXPECT_FALSE(boost.isActivated) << "held for a second";
    EXPECT_EQ(Pulses(), 1);
    // Lifts the finger again so that no held press is left in the engine's input.
    engine::Input::InjectPointerUp(kGameView);
    Frames(1);
}

TEST_F(ClickBoostTest, ATapOnTheUIDoesNothing) {
    ClickBoost& boost = Start();
    engine::Node* blocker = eng->FindNode("MainCanvas")->Find("UI/Blocker");
    // The same kind of press as on the game view, but it lands on a button, and the UI keeps it.
    Click(*blocker);
    EXPECT_FALSE(boost.isActivated);
    EXPECT_EQ(Pulses(), 0);
}

TEST_F(ClickBoostTest, TapsOutsidePlayDoNothing) {
    ClickBoost& boost = Start();
    // The list leaves out PlayingGame and PlayingAnimation, the two states in which these tests
    // see a tap accepted.
    for (State s : {State::TapToStartWindow, State::LevelComplete, State::LevelFail, State::RewardRecieved, State::HoldInput}) {
        MainData::Instance()->gameState = s;
        Tap(kGameView);
        EXPECT_FALSE(boost.isActivated) << static_cast<int>(s);
    }
    EXPECT_EQ(Pulses(), 0);
    // The same tap at the same point now works, which shows that the state alone refused the
    // earlier ones.
    MainData::Instance()->gameState = State::PlayingAnimation;
    Tap(kGameView);
    EXPECT_TRUE(boost.isActivated);
}

TEST_F(ClickBoostTest, WithVibrationOffATapStillActivatesButDoesNotPulse) {
    ClickBoost& boost = Start();
    MainData::Instance()->isVibration = false;
    Tap(kGameView);
    EXPECT_TRUE(boost.isActivated);
    EXPECT_EQ(Pulses(), 0);
}

}  // namespace
