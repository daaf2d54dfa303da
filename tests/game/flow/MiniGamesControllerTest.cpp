/*
 * Plays whole levels through the game manager and checks the order of the mini-games and the
 * ending that follows. A tap starts the sequence, and completing one mini-game starts the next
 * inside the same call, so Running() has to be read again after each Finish() or Answer(). In the
 * test catalogue, level 0 runs Cut and Chooser, level 1 adds Fingers between them, and level 2 has
 * just Push. The chooser's answer decides between the happy and the sad ending; without a chooser
 * the ending is sad. Panels and camera drift come later and need simulated time.
 */
#include <cmath>

#include "FlowScene.h"
#include "game/minigames/HandAnimatorController.h"

namespace {

class MiniGamesControllerTest : public FlowSceneTest {
protected:
    // Starts the game on the level of the given number (0, 1 or 2 of the test catalogue).
    void LaunchAt(int levelNumber) {
        // Launch() may already build the wanted level, so a second build is made just for another
        // number. The number is set first because CreateCurrentLevel reads it.
        Launch();
        if (levelNumber != Data().currentLevel) {
            Data().currentLevel = levelNumber;
            LevelManager::Instance()->CreateCurrentLevel();
        }
        Frames(1);
    }
    // Looked up on each call, so it follows the current level when a test builds a new one.
    MiniGamesController& Sequence() { return *CurrentLevel()->miniGamesController; }
    engine::Node* LevelNode(const std::string& path) { return CurrentLevel()->node().Find(path); }
};

TEST_F(MiniGamesControllerTest, MiniGameScriptsStartDisabledAndRunOneAtATime) {
    LaunchAt(1);
    for (auto& m : Sequence().minigames) EXPECT_FALSE(m->enabled()) << m->node().name();
    EXPECT_TRUE(LevelNode("Idle")->activeSelf());

    GM().OnClick_TapToStart();
    EXPECT_FALSE(LevelNode("Idle")->activeSelf());
    for (const char* expected : {"Cut", "Fingers", "Chooser"}) {
        ASSERT_NE(Running(), nullptr);
        EXPECT_EQ(Running()->node().name(), expected);
        int active = 0;
        // A mini-game counts as active when its node is active and its script is enabled; one of
        // the two is not enough.
        for (auto& m : Sequence().minigames) active += (m->node().activeSelf() && m->enabled()) ? 1 : 0;
        EXPECT_EQ(active, 1) << expected;
        Frames(1);
        Running()->Answer(true);
    }
    EXPECT_EQ(FlowTestMinigame::Started(), (std::vector<std::string>{"Cut", "Fingers", "Chooser"}));
}

TEST_F(MiniGamesControllerTest, CompletingTheLastMiniGameRunsTheEndingInsideThatCall) {
    LaunchAt(1);
    GM().OnClick_TapToStart();
    // Completes Cut, and the next line completes Fingers, which the first call has already
    // started.
    Running()->Finish();
    Running()->Finish();
    FlowTestMinigame* chooser = Running();
    ASSERT_EQ(chooser->node().name(), "Chooser");
    ASSERT_FALSE(Sequence().confetti->isPlaying());
    // No frame runs between this call and the checks below, so the ending has to happen before
    // Answer() returns.
    chooser->Answer(true);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Happy End"));
    EXPECT_TRUE(Sequence().confetti->isPlaying());
    EXPECT_TRUE(Saw("AnalyticsEvents", "OnLevelCompleted"));
    EXPECT_TRUE(Saw("SocialEvents", "OnLevelCompleted"));
    EXPECT_EQ(Running(), nullptr);
    EXPECT_FALSE(chooser->node().activeSelf());
    EXPECT_FALSE(chooser->enabled());
    EXPECT_FALSE(CurrentLevel()->HandAnimator()->node().activeSelf());
    EXPECT_TRUE(LevelNode("CompletePlayer")->activeSelf());
    EXPECT_TRUE(LevelNode("Character")->activeSelf());
    EXPECT_FALSE(LevelNode("FailPlayer")->activeSelf());
}

TEST_F(MiniGamesControllerTest, ALevelWithoutAChooserTakesTheSadEnding) {
    LaunchAt(2);
    GM().OnClick_TapToStart();
    ASSERT_EQ(Running()->node().name(), "Push");
    Running()->Finish();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Sad End"));
    EXPECT_FALSE(Sequence().confetti->isPlaying());
    EXPECT_FALSE(log.Contains("Happy End"));
    EXPECT_TRUE(Saw("AnalyticsEvents", "OnLevelFailed"));
    EXPECT_TRUE(Saw("SocialEvents", "OnLevelFailed"));
    EXPECT_TRUE(LevelNode("FailPlayer")->activeSelf());
    EXPECT_FALSE(LevelNode("CompletePlayer")->activeSelf());
    // 1.9 s is too early and 2.1 s is late enough, which pins the delay near 2 s without depending
    // on the exact frame.
    Seconds(1.9);
    EXPECT_FALSE(Saw("UIManager", "ShowGameOverPanel"));
    Seconds(0.2);
    EXPECT_TRUE(Saw("UIManager", "ShowGameOverPanel"));
}

TEST_F(MiniGamesControllerTest, TheHappyEndingPutsTheCameraAtItsPoseAndCreepsItHalfAUnitForward) {
    LaunchAt(0);
    GM().OnClick_TapToStart();
    Running()->Finish();
    Running()->Answer(true);

    engine::Node* cam = &engine::Camera::main()->node();
    engine::Node* pose = LevelNode("Views/Complete");
    const engine::Vec3 forward = pose->transform.forward();
    // Distance from the pose measured along its forward direction, so sideways drift does not show
    // here; the last check covers that.
    auto along = [&] { return glm::dot(cam->transform.position() - pose->transform.position(), forward); };
    // The dot product of two unit quaternions is 1 or -1 for the same rotation, as q and -q turn
    // alike. Squaring it accepts both.
    EXPECT_NEAR(
        glm::dot(cam->transform.rotation(), pose->transform.rotation()) * glm::dot(cam->transform.rotation(), pose->transform.rotation()),
        1.0f, 1e-5f);
    // The looser tolerance leaves room for a first drift step already made inside the Answer()
    // call.
    EXPECT_NEAR(along(), 0.0f, 0.01f);

    // Half of the 0.5 units is covered after 1.25 s. At that pace the drift ends at 2.5 s, and the
    // second wait runs on to 2.75 s.
    Seconds(1.25);
    EXPECT_NEAR(along(), 0.25f, 0.01f);
    EXPECT_TRUE(Sequence().cameraMovingCoroutine.running());
    Seconds(1.5);
    EXPECT_NEAR(along(), 0.5f, 1e-5f);
    EXPECT_FALSE(Sequence().cameraMovingCoroutine.running());
    // Only along the forward direction.
    EXPECT_NEAR(glm::length(cam->transform.position() - (pose->transform.position() + forward * 0.5f)), 0.0f, 1e-5f);
}

TEST_F(MiniGamesControllerTest, TheRewardPanelOpensTwoSecondsAfterTheHappyEndingEvenIfTheLevelIsGone) {
    LaunchAt(0);
    GM().OnClick_TapToStart();
    Running()->Finish();
    Running()->Answer(true);
    Seconds(1.0);
    // Comes 1.0 s into the delay. The panel must still open between 1.9 s and 2.1 s, so the wait
    // cannot depend on the level being alive.
    GM().OnEvent_GameLose();  // the level is destroyed meanwhile; the drift stops with it
    Seconds(0.9);
    EXPECT_FALSE(Saw("UIManager", "ShowLevelRewardPanel"));
    Seconds(0.2);
    EXPECT_TRUE(Saw("UIManager", "ShowLevelRewardPanel"));
}

TEST_F(MiniGamesControllerTest, MiniGamesSendTheCameraToTheirViewpoints) {
    // Set before the launch, because the move to the start view is logged while the level starts.
    CameraMover::isDebug = true;
    LaunchAt(0);
    EXPECT_TRUE(Saw("CameraMover", "SetAndMoveToTarget Start"));  // the level's start view, when it starts
    GM().OnClick_TapToStart();
    EXPECT_TRUE(Saw("CameraMover", "SetAndMoveToTarget Cut"));
    Running()->Finish();
    EXPECT_TRUE(Saw("CameraMover", "SetAndMoveToTarget Chooser"));
    Running()->Answer(false);
    EXPECT_TRUE(Saw("CameraMover", "SetAndMoveToTarget Fail"));
}

TEST_F(MiniGamesControllerTest, WithoutAMainCameraTheLevelIsReportedAndItsSequenceNeverStarts) {
    LaunchAt(0);
    // Deactivating the node is enough for the camera to stop counting as the main one.
    engine::Camera::main()->node().SetActive(false);
    GM().OnClick_Restart();  // builds the level again, now without a camera
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "MiniGamesController: the scene has no main camera")) << log.Dump();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Level0(Clone)/Sequence")) << log.Dump();
    FlowTestMinigame::Started().clear();
    GM().OnClick_TapToStart();
    EXPECT_TRUE(FlowTestMinigame::Started().empty());
    // A started sequence hides this node, so seeing it active confirms that the tap changed
    // nothing.
    EXPECT_TRUE(LevelNode("Idle")->activeSelf());
}

TEST_F(MiniGamesControllerTest, AMiniGameNodeWithoutAnAnimatorIsAnErrorAtCreation) {
    Launch();
    engine::Node* n = AddNode("Lonely");
    // The node is already in the scene, so the script starts up inside this call and the error is
    // logged without running a frame.
    n->AddScript<FlowTestMinigame>();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Mini-game Lonely has no Animator on its node")) << log.Dump();
}

}  // namespace
