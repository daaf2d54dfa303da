// A level made of the four mini-games, played from the tap-to-start button to its ending
// through injected pointer input only.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/fx/ParticleSystem.h"
#include "engine/content/ScriptType.h"
#include "game/minigames/ChooserMiniGame.h"
#include "game/minigames/CutMinigame.h"
#include "game/minigames/FingerController.h"
#include "game/minigames/FingersMinigame.h"
#include "game/minigames/HandAnimatorController.h"
#include "game/minigames/PushMinigame.h"
#include "game/minigames/TongueMinigame.h"
#include "game/minigames/MinigameLevel.h"

using engine::Vec3;

namespace {
constexpr float kDt = 1.0f / 60;
}

class MinigameLevel : public MinigameLevelTest {
protected:
    void StartLevel() {
        LoadGame();
        ASSERT_NE(level(), nullptr);
        TapToStart();
        ASSERT_TRUE(Mini<CutMinigame>("Cut")->isActiveAndEnabled());
    }
    float Speed() { return AnimatorOf("Sequence/Cut")->GetFloat("Speed"); }

    // Holds the pointer until the cut is through, then lets go; returns when the cut completed.
    void CutThrough() {
        auto* cut = Mini<CutMinigame>("Cut");
        Press();
        ASSERT_TRUE(RunUntil([&] { return cut->t == 1; }));
        Release();
        ASSERT_TRUE(RunUntil([&] { return log.Contains("CutMinigame Completed"); }));
    }
    void TapFinger(int n) { Tap(ScreenOf(L("Hand/Finger" + std::to_string(n)))); }
    void FingersThrough() {
        auto* fingers = Mini<FingersMinigame>("Fingers");
        ASSERT_TRUE(RunUntil([&] { return fingers->isCatchRaycast; }));
        TapFinger(3);
        ASSERT_TRUE(RunUntil([&] { return log.Contains("FingersMinigame Completed"); }));
    }
    void PushThrough() {
        Tap(kFreePoint);
        ASSERT_TRUE(RunUntil([&] { return log.Contains("PushMinigame Completed"); }));
    }
    void TongueThrough() {
        ASSERT_TRUE(RunUntil([&] { return log.Contains("TongueMinigame Completed"); }));
    }
    void ToChooser() {
        CutThrough();
        FingersThrough();
        PushThrough();
        TongueThrough();
        ASSERT_TRUE(Mini<ChooserMiniGame>("Chooser")->isActiveAndEnabled());
        Frames(30);  // the panel has grown
    }
    // Distance left to a viewpoint after n frames of easing at `speed` from distance d0.
    static float Remaining(float d0, float speed, int n) { return d0 * std::pow(1 - std::min(1.0f, speed * kDt), n); }
};

// ---- cut ----

TEST_F(MinigameLevel, CutHoldEasesSpeedUpAndReleaseEasesItDown) {
    StartLevel();
    EXPECT_TRUE(PanelShown("CutMinigamePanel"));
    EXPECT_EQ(Speed(), 0);
    Press();
    EXPECT_NEAR(Speed(), 2.5f * kDt, 1e-5f);  // the first step runs in the press frame
    Frames(11);
    EXPECT_NEAR(Speed(), 0.5f, 1e-4f);  // half-way after 0.2 s
    Release();
    float prev = Speed();
    EXPECT_NEAR(prev, 0.5f - 0.5f / 24, 1e-4f);  // from 0.5 towards 0, again over 0.4 s
    for (int i = 0; i < 22; ++i) {
        Frames(1);
        ASSERT_LT(Speed(), prev) << "the rise must have stopped at the release";
        prev = Speed();
    }
    // The 24th step lands on exactly 0 (the sum of the steps may need one more frame).
    EXPECT_TRUE(RunUntil([&] { return Speed() == 0; }, 2));
    float t = Mini<CutMinigame>("Cut")->t;
    EXPECT_GT(t, 0);
    Frames(30);
    EXPECT_EQ(Mini<CutMinigame>("Cut")->t, t) << "a paused cut does not advance";
}

TEST_F(MinigameLevel, CutPressAndReleaseInQuickSuccessionKeepsOneEasing) {
    StartLevel();
    Press();
    Frames(2);
    Release();
    Press();
    Release();
    // Three replacements: only the last easing (down from wherever it was) may still run.
    float prev = Speed();
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        ASSERT_LE(Speed(), prev);
        prev = Speed();
    }
    EXPECT_EQ(Speed(), 0);
}

TEST_F(MinigameLevel, CutHeldThroughHidesThePanelAndCompletes) {
    StartLevel();
    auto* cut = Mini<CutMinigame>("Cut");
    Press();
    ASSERT_TRUE(RunUntil([&] { return cut->t == 1; }));
    Frames(1);
    EXPECT_FALSE(PanelShown("CutMinigamePanel"));
    EXPECT_EQ(Speed(), 1);
    EXPECT_FALSE(log.Contains("CutMinigame Completed"));
    // Still held: the animation runs on to its end and completes the mini-game.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("CutMinigame Completed"); }, 60));
    EXPECT_FALSE(L("Sequence/Cut")->activeSelf());
    EXPECT_TRUE(Mini<FingersMinigame>("Fingers")->isActiveAndEnabled());
    Release();
    EXPECT_EQ(log.Count("CutMinigame Completed"), 1);
}

TEST_F(MinigameLevel, CutReleasedHalfWayAndHeldAgainCompletes) {
    StartLevel();
    auto* cut = Mini<CutMinigame>("Cut");
    Press();
    ASSERT_TRUE(RunUntil([&] { return cut->t >= 0.5f; }));
    Release();
    ASSERT_TRUE(RunUntil([&] { return Speed() == 0; }, 30));
    float paused = cut->t;
    EXPECT_LT(paused, 1);
    Frames(60);
    EXPECT_EQ(cut->t, paused);
    EXPECT_TRUE(PanelShown("CutMinigamePanel"));
    EXPECT_FALSE(log.Contains("CutMinigame Completed"));

    Press();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("CutMinigame Completed"); }));
    EXPECT_FALSE(PanelShown("CutMinigamePanel"));
    EXPECT_TRUE(Mini<FingersMinigame>("Fingers")->isActiveAndEnabled());
}

// Let go shortly before the end: the slowing animation still gets t to 1, and once the speed
// is 0 the cut is set running again so that it completes.
TEST_F(MinigameLevel, CutReleasedJustBeforeThroughStillCompletes) {
    StartLevel();
    auto* cut = Mini<CutMinigame>("Cut");
    Press();
    ASSERT_TRUE(RunUntil([&] { return cut->t >= 0.92f; }));
    Release();
    ASSERT_TRUE(RunUntil([&] { return cut->t == 1; }, 60));
    EXPECT_GT(Speed(), 0);
    ASSERT_TRUE(RunUntil([&] { return !cut->enabled(); }, 60));
    EXPECT_EQ(Speed(), 1);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("CutMinigame Completed"); }, 120));
}

// ---- fingers ----

TEST_F(MinigameLevel, FingersWrongThenRightFinger) {
    StartLevel();
    CutThrough();
    auto* fingers = Mini<FingersMinigame>("Fingers");
    auto* hand = AnimatorOf("Hand");
    auto* character = AnimatorOf("Sequence/Fingers");
    ASSERT_TRUE(fingers->isActiveAndEnabled());
    EXPECT_FALSE(PanelShown("FingersMinigamePanel"));  // no panel until taps are read

    // Before StartCatchRaycast: ignored.
    Frames(1);
    ASSERT_FALSE(fingers->isCatchRaycast);
    TapFinger(2);
    EXPECT_FALSE(L("Hand/Finger2")->GetScript<FingerController>()->IsOpened());
    EXPECT_EQ(hand->GetCurrentStateName(), "Idle");

    ASSERT_TRUE(RunUntil([&] { return fingers->isCatchRaycast; }));
    EXPECT_TRUE(PanelShown("FingersMinigamePanel"));

    // The palm has a collider but no FingerController.
    Tap(ScreenOf(L("Hand/Palm")));
    EXPECT_EQ(hand->GetCurrentStateName(), "Idle");

    // A wrong finger plays on the hand, then (from the hand's event) on the character.
    TapFinger(2);
    EXPECT_TRUE(L("Hand/Finger2")->GetScript<FingerController>()->IsOpened());
    EXPECT_EQ(hand->GetCurrentStateName(), "Finger_2");
    EXPECT_EQ(character->GetCurrentStateName(), "Wait");
    ASSERT_TRUE(RunUntil([&] { return character->GetCurrentStateName() == "Finger_2"; }, 40));
    EXPECT_TRUE(L("Hand/TapFx")->GetScript<engine::ParticleSystem>()->isPlaying());
    EXPECT_TRUE(PanelShown("FingersMinigamePanel"));
    EXPECT_TRUE(fingers->enabled());
    ASSERT_TRUE(RunUntil([&] { return hand->GetCurrentStateName() == "Idle"; }, 60));

    // The same finger again: nothing.
    TapFinger(2);
    Frames(2);
    EXPECT_EQ(hand->GetCurrentStateName(), "Idle");

    // The right finger: it plays, the panel hides, taps end.
    TapFinger(3);
    EXPECT_EQ(hand->GetCurrentStateName(), "Finger_3");
    EXPECT_FALSE(PanelShown("FingersMinigamePanel"));
    EXPECT_FALSE(fingers->enabled());
    TapFinger(4);
    EXPECT_FALSE(L("Hand/Finger4")->GetScript<FingerController>()->IsOpened());

    ASSERT_TRUE(RunUntil([&] { return character->GetCurrentStateName() == "Finger_3"; }, 40));
    ASSERT_TRUE(RunUntil([&] { return log.Contains("FingersMinigame Completed"); }, 90));
    EXPECT_EQ(log.Count("FingersMinigame Completed"), 1);
    EXPECT_TRUE(Mini<PushMinigame>("Push")->isActiveAndEnabled());
    EXPECT_EQ(L("Hand")->GetScript<HandAnimatorController>()->minigame.get(), fingers);
}

// ---- push and tongue ----

TEST_F(MinigameLevel, PushDoubleTapGivesOnePushAndOneCompletionAfterOneAndAHalfSeconds) {
    StartLevel();
    CutThrough();
    FingersThrough();
    auto* push = Mini<PushMinigame>("Push");
    auto* hand = AnimatorOf("Hand");
    ASSERT_TRUE(push->isActiveAndEnabled());
    Frames(20);
    EXPECT_TRUE(PanelShown("PushMinigamePanel"));

    Tap(kFreePoint);
    Tap(kFreePoint);
    EXPECT_TRUE(PanelShown("PushMinigamePanel")) << "the hint stays while the push runs";
    EXPECT_EQ(hand->GetCurrentStateName(), "Push");
    // 1.5 s after the first tap's press frame (4 frames ago), although the push clip is 2.5 s.
    Frames(84);
    EXPECT_FALSE(log.Contains("PushMinigame Completed"));
    Frames(4);
    EXPECT_EQ(log.Count("PushMinigame Completed"), 1);
    EXPECT_FALSE(PanelShown("PushMinigamePanel"));
    EXPECT_EQ(hand->GetCurrentStateName(), "Push");
    EXPECT_TRUE(Mini<TongueMinigame>("Tongue")->isActiveAndEnabled());
    // A second trigger would replay the push once the first one ended (at 2.5 s).
    Frames(200);
    EXPECT_EQ(log.Count("PushMinigame Completed"), 1);
    EXPECT_EQ(hand->GetCurrentStateName(), "Idle");
}

TEST_F(MinigameLevel, TongueCompletesFromItsClip) {
    StartLevel();
    CutThrough();
    FingersThrough();
    PushThrough();
    auto* tongue = Mini<TongueMinigame>("Tongue");
    ASSERT_TRUE(tongue->isActiveAndEnabled());
    Tap(kFreePoint);  // no input is read
    Frames(80);
    EXPECT_FALSE(log.Contains("TongueMinigame Completed"));
    ASSERT_TRUE(RunUntil([&] { return log.Contains("TongueMinigame Completed"); }, 20));
    EXPECT_FALSE(L("Sequence/Tongue")->activeSelf());
    EXPECT_TRUE(Mini<ChooserMiniGame>("Chooser")->isActiveAndEnabled());
}

// ---- chooser and endings ----

TEST_F(MinigameLevel, RightAnswerGivesTheHappyEnding) {
    StartLevel();
    ToChooser();
    EXPECT_TRUE(PanelShown("MarriageChooserMinigamePanel"));
    EXPECT_FALSE(PanelShown("PregnancyChooserMinigamePanel"));
    auto* right = PanelButton("MarriageChooserMinigamePanel", "CorrectButton");
    Click(*right);
    EXPECT_TRUE(level()->IsHappyEnd());
    EXPECT_FALSE(PanelShown("MarriageChooserMinigamePanel"));
    EXPECT_TRUE(log.Contains("Happy End"));
    EXPECT_FALSE(log.Contains("Sad End"));
    EXPECT_TRUE(L("CompletePlayer")->activeSelf());
    EXPECT_FALSE(L("Hand")->activeSelf());

    // A second click while the panel hides changes nothing.
    Click(*right);
    Click(*PanelButton("MarriageChooserMinigamePanel", "UncorrectButton"));
    EXPECT_TRUE(level()->IsHappyEnd());
    EXPECT_EQ(log.Count("Happy End"), 1);
}

TEST_F(MinigameLevel, HappyEndingDriftMovesAQuarterUnitInOneAndAQuarterSeconds) {
    StartLevel();
    ToChooser();
    Click(*PanelButton("MarriageChooserMinigamePanel", "CorrectButton"));
    engine::Node* view = L("Views/Complete");
    // The click ran in the release frame; the drift's first step ran inside it.
    Vec3 from = view->transform.position();
    Vec3 forward = view->transform.forward();
    Frames(74);
    float along = glm::dot(CamPos() - from, forward);
    EXPECT_NEAR(along, 0.25f, 0.01f);
    EXPECT_NEAR(glm::length(CamPos() - (from + forward * along)), 0, 1e-3f) << "only along its forward direction";
    Frames(120);
    EXPECT_NEAR(glm::dot(CamPos() - from, forward), 0.5f, 1e-3f);
}

TEST_F(MinigameLevel, WrongAnswerGivesTheSadEnding) {
    StartLevel();
    ToChooser();
    Click(*PanelButton("MarriageChooserMinigamePanel", "UncorrectButton"));
    EXPECT_FALSE(level()->IsHappyEnd());
    EXPECT_FALSE(PanelShown("MarriageChooserMinigamePanel"));
    EXPECT_TRUE(log.Contains("Sad End"));
    EXPECT_FALSE(log.Contains("Happy End"));
    EXPECT_TRUE(L("FailPlayer")->activeSelf());
    // The camera glides to the fail view at the mover's default speed (1.5 in this scene).
    Vec3 start = CamPos();
    Vec3 goal = L("Views/Fail")->transform.position();
    Frames(10);
    EXPECT_NEAR(glm::length(goal - CamPos()), Remaining(glm::length(goal - start), 1.5f, 10), 1e-3f);
}

// ---- the camera at each viewpoint ----

TEST_F(MinigameLevel, CameraReachesEachViewpointAtItsSpeed) {
    StartLevel();
    // Fast viewpoints (250) are reached one late step after the start.
    Frames(1);
    EXPECT_NEAR(glm::length(CamPos() - L("Views/Cut")->transform.position()), 0, 1e-4f);
    CutThrough();
    Frames(1);
    EXPECT_NEAR(glm::length(CamPos() - L("Views/Fingers")->transform.position()), 0, 1e-4f);
    FingersThrough();
    Frames(1);
    EXPECT_NEAR(glm::length(CamPos() - L("Views/Push")->transform.position()), 0, 1e-4f);
    EXPECT_LT(engine::math::Angle(Camera()->transform.rotation(), L("Views/Push")->transform.rotation()), 0.01f);

    // Slow viewpoints (2.5) are approached exponentially.
    Tap(kFreePoint);
    ASSERT_TRUE(RunUntil([&] { return Mini<TongueMinigame>("Tongue")->isActiveAndEnabled(); }, 120));
    Vec3 goal = L("Views/Tongue")->transform.position();
    float d0 = glm::length(goal - CamPos());
    ASSERT_GT(d0, 1);
    Frames(20);
    EXPECT_NEAR(glm::length(goal - CamPos()), Remaining(d0, 2.5f, 20), 1e-3f);

    TongueThrough();
    goal = L("Views/Chooser")->transform.position();
    d0 = glm::length(goal - CamPos());
    Frames(30);
    EXPECT_NEAR(glm::length(goal - CamPos()), Remaining(d0, 2.5f, 30), 1e-3f);
    Frames(240);
    EXPECT_NEAR(glm::length(goal - CamPos()), 0, 1e-3f);
    EXPECT_LT(engine::math::Angle(Camera()->transform.rotation(), L("Views/Chooser")->transform.rotation()), 0.1f);
}

// ---- two pregnancy choosers sharing one panel ----

namespace {
class ClickCounter : public engine::Script {
    ENGINE_SCRIPT(ClickCounter)
public:
    int count = 0;
    void Count() { ++count; }
    static void Describe(engine::TypeBuilder<ClickCounter>& t) { t.Op("Count", &ClickCounter::Count); }
};
}  // namespace
ENGINE_REGISTER_SCRIPT(ClickCounter)

TEST_F(MinigameLevel, SecondChooserReplacesTheFirstChoosersListenersAndTheLastAnswerDecides) {
    LoadGame();
    LevelManager::Instance()->CreateLevel(1, false);
    Frames(1);
    auto* right = PanelButton("PregnancyChooserMinigamePanel", "CorrectButton");
    auto* wrong = PanelButton("PregnancyChooserMinigamePanel", "UncorrectButton");
    // A call bound in content survives the choosers' replacements.
    auto* counter = eng->FindNode("Managers")->AddScript<ClickCounter>();
    ASSERT_TRUE(right->onClick.AddPersistentListener(*counter, "Count"));

    TapToStart();
    auto* first = Mini<ChooserMiniGame>("First");
    auto* second = Mini<ChooserMiniGame>("Second");
    ASSERT_TRUE(first->isActiveAndEnabled());
    Frames(30);
    EXPECT_TRUE(PanelShown("PregnancyChooserMinigamePanel"));
    EXPECT_EQ(right->onClick.runtimeListenerCount(), 1);

    Click(*right);
    EXPECT_TRUE(level()->IsHappyEnd());
    EXPECT_EQ(counter->count, 1);
    ASSERT_TRUE(second->isActiveAndEnabled());
    EXPECT_FALSE(first->enabled());
    EXPECT_EQ(right->onClick.runtimeListenerCount(), 1);
    EXPECT_EQ(wrong->onClick.runtimeListenerCount(), 1);
    EXPECT_EQ(right->onClick.GetPersistentEventCount(), 1);
    EXPECT_TRUE(PanelShown("PregnancyChooserMinigamePanel"));  // hidden and shown again in one call
    Frames(30);

    Click(*wrong);
    EXPECT_FALSE(level()->IsHappyEnd());
    EXPECT_TRUE(log.Contains("Sad End"));
    EXPECT_FALSE(PanelShown("PregnancyChooserMinigamePanel"));
    EXPECT_EQ(counter->count, 1);
}

// The lose panel's restart rebuilds the level, and the rebuilt level plays again from the cut.
TEST_F(MinigameLevel, RestartAfterTheSadEndingPlaysTheLevelAgain) {
    StartLevel();
    ToChooser();
    Click(*PanelButton("MarriageChooserMinigamePanel", "UncorrectButton"));
    Frames(150);
    auto* restart = PanelButton("LevelLosePanel", "LevelLoseRestartButton");
    ASSERT_NE(restart, nullptr);
    engine::Ref<Level> old(level());
    Click(*restart);
    Frames(40);
    ASSERT_NE(level(), nullptr);
    EXPECT_FALSE(old) << "the level was rebuilt";
    TapToStart();
    ASSERT_TRUE(Mini<CutMinigame>("Cut")->isActiveAndEnabled());
    log.Clear();
    CutThrough();
    EXPECT_TRUE(Mini<FingersMinigame>("Fingers")->isActiveAndEnabled());
}
