/*
 * Drives the game through GameManager's click and event handlers in the loaded flow scene and
 * checks what the rest of the game makes of them. A round runs from the tap through the mini-games
 * to an ending, then a delayed reward or lose panel, and on to the next or the same level. Screens
 * are followed through debug lines in the log, progress through MainData and the settings store,
 * and pulses through the haptics counters. Time moves only when frames are run, so delays are
 * checked shortly before and shortly after they end. Launch has to come first, and the tests that
 * need the opening screen run one more frame for it.
 */
#include <algorithm>
#include <functional>

#include "FlowScene.h"
#include "engine/platform/audio/Audio.h"
#include "engine/platform/events/EventLog.h"
#include "engine/platform/haptics/Haptics.h"
#include "game/fx/EffectsManager.h"
#include "engine/platform/store/SettingsStore.h"
#include "game/data/CacheUtil.h"
#include "game/services/AdProvider.h"

namespace {

using engine::Haptics;
using engine::HapticType;
using State = MainData::GameState;

// Haptics keeps its counts outside the engine, so they are reset on both sides of a test;
// otherwise pulses from one test would add to the counts of the next.
class GameManagerTest : public FlowSceneTest {
protected:
    void SetUp() override {
        FlowSceneTest::SetUp();
        Haptics::Reset();
    }
    void TearDown() override {
        Haptics::Reset();
        FlowSceneTest::TearDown();
    }
    // Reads the balance from the settings store and not from MainData, so a match proves that the
    // amount was really written. The starting value of -1 is not a balance these tests expect.
    static double StoredMoney() {
        double v = -1;
        engine::SettingsStore::ParseDouble(engine::SettingsStore::Current().GetString("money"), v);
        return v;
    }
    // A missing key gives -1, which keeps "nothing stored" apart from a stored level index of 0.
    static int StoredLevel() { return engine::SettingsStore::Current().GetInt("currentLevel", -1); }
    // Plays the level from the tap to its ending; right picks the chooser's answer.
    void PlayLevel(bool right) {
        GM().OnClick_TapToStart();
        Frames(1);
        // The running mini-game is looked up again on each pass, because completing one puts the
        // next in its place. The loop ends when none is running or the level is gone. Only the
        // chooser decides between the good and the bad ending.
        while (FlowTestMinigame* game = Running()) {
            if (game->isChooser) game->Answer(right);
            else game->Finish();
            Frames(1);
        }
    }
};

TEST_F(GameManagerTest, FirstLaunchCreatesLevelZeroAndShowsTapToStartWithTheStatusBarHidden) {
    Launch();
    EXPECT_TRUE(Data().isVibration);
    ASSERT_NE(CurrentLevel(), nullptr);
    // The level already exists here, before a single frame has run: it is created while the scene
    // loads.
    EXPECT_EQ(CurrentLevel()->node().name(), "Level0(Clone)");
    EXPECT_EQ(Level::Instance.get(), CurrentLevel());
    EXPECT_EQ(StoredLevel(), 0);
    EXPECT_FALSE(Saw("UIManager", "ShowTapToStartPanel"));  // the panel waits for the start of the game manager

    Frames(1);
    EXPECT_TRUE(Saw("UIManager", "ShowTapToStartPanel"));
    EXPECT_TRUE(Saw("UIManager", "SetPlayerStatsPanel False,False,False"));
    EXPECT_EQ(Data().gameState, State::TapToStartWindow);
}

TEST_F(GameManagerTest, TapToRewardToNextLevel_ProgressSurvivesAProgramRestart) {
    // The capture is opened before the launch so that events sent from the very start are
    // recorded.
    engine::EventLog::Capture events;
    Launch();
    Frames(1);

    GM().OnClick_TapToStart();
    EXPECT_EQ(Data().gameState, State::PlayingAnimation);
    EXPECT_TRUE(Saw("UIManager", "HideTapToStartPanel"));
    EXPECT_TRUE(Saw("UIManager", "SetPlayerStatsPanel True,True,True"));
    EXPECT_TRUE(Saw("AnalyticsEvents", "OnLevelStart 1"));
    EXPECT_TRUE(Saw("SocialEvents", "OnLevelStart 1"));
    ASSERT_NE(Running(), nullptr);
    EXPECT_EQ(Running()->node().name(), "Cut");

    Frames(1);
    const auto sent = events.Summary();
    auto start = std::find(sent.begin(), sent.end(), "analytics progression level1 start");
    ASSERT_NE(start, sent.end());
    // Makes sure there is an entry after the analytics event before start[1] reads it.
    ASSERT_NE(start + 1, sent.end());
    EXPECT_EQ(start[1], "social app_event Started level 1") << "the analytics event first";
    Running()->Finish();
    ASSERT_EQ(Running()->node().name(), "Chooser");
    Running()->Answer(true);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Happy End"));

    // The panel opens two seconds after the ending: it is absent at 1.9 seconds and present at
    // 2.1.
    Seconds(1.9);
    EXPECT_FALSE(Saw("UIManager", "ShowLevelRewardPanel"));
    Seconds(0.2);
    EXPECT_TRUE(Saw("UIManager", "ShowLevelRewardPanel"));

    // The Ref empties when the old level's node is really destroyed. That happens with the next
    // frame, although the new level is current as soon as the reward is taken.
    engine::Ref<engine::Node> oldLevel = &CurrentLevel()->node();
    GM().OnClick_LevelTakeReward(false);
    // The reward is counted for level index 0, which pays 600, before the index moves on to 1.
    EXPECT_DOUBLE_EQ(Data().money, 200 + 600);
    EXPECT_EQ(Data().currentLevel, 1);
    ASSERT_NE(CurrentLevel(), nullptr);
    EXPECT_EQ(CurrentLevel()->node().name(), "Level1(Clone)");
    EXPECT_EQ(LevelManager::Instance()->GetLevelIdInList(), 1);
    // One showing comes from the launch and the second from the new level, which again waits for a
    // tap.
    EXPECT_EQ(Count("UIManager", "ShowTapToStartPanel"), 2);
    EXPECT_TRUE(Saw("LevelCompleteExplosion", "PlayEffects"));
    // The camera is back at its default pose.
    engine::Node* cam = &engine::Camera::main()->node();
    EXPECT_EQ(cam->transform.position(), eng->FindNode("CameraDefault")->transform.position());
    Frames(1);
    EXPECT_FALSE(oldLevel);

    // Everything is rebuilt from the save directory, so the checks below see only what was stored:
    // 200 + 600 = 800 and level index 1.
    RestartProgram();
    EXPECT_DOUBLE_EQ(Data().money, 800);
    EXPECT_EQ(Data().currentLevel, 1);
    EXPECT_DOUBLE_EQ(StoredMoney(), 800);
    EXPECT_EQ(StoredLevel(), 1);
    EXPECT_EQ(CurrentLevel()->node().name(), "Level1(Clone)");
}

TEST_F(GameManagerTest, WrongAnswerOpensTheLosePanelAndRestartRebuildsTheSameLevel) {
    Launch();
    Frames(1);
    PlayLevel(false);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Sad End"));
    EXPECT_TRUE(Saw("AnalyticsEvents", "OnLevelFailed"));
    Seconds(2.1);
    EXPECT_TRUE(Saw("UIManager", "ShowGameOverPanel"));
    EXPECT_FALSE(Saw("UIManager", "ShowLevelRewardPanel"));

    // The Ref follows the old level through the restart. It is replaced at once, but its node is
    // removed only with the next frame, when the Ref turns empty.
    engine::Ref<Level> lost = CurrentLevel();
    GM().OnClick_Restart();
    EXPECT_TRUE(Saw("UIManager", "HideGameOverPanel"));
    ASSERT_NE(CurrentLevel(), nullptr);
    EXPECT_NE(CurrentLevel(), lost.get());
    EXPECT_EQ(CurrentLevel()->node().name(), "Level0(Clone)");
    EXPECT_EQ(Data().gameState, State::PlayingAnimation);
    EXPECT_EQ(Count("UIManager", "ShowTapToStartPanel"), 2);
    Frames(1);
    EXPECT_FALSE(lost);

    // The rebuilt level starts from its idle state again.
    FlowTestMinigame::Started().clear();
    GM().OnClick_TapToStart();
    EXPECT_EQ(FlowTestMinigame::Started(), std::vector<std::string>{"Cut"});

    // A loss and a restart leave the saved progress alone, so the new run finds the starting
    // balance of 200 and level index 0.
    RestartProgram();
    EXPECT_DOUBLE_EQ(Data().money, 200);
    EXPECT_EQ(Data().currentLevel, 0);
    EXPECT_EQ(StoredLevel(), 0);
}

TEST_F(GameManagerTest, TripledRewardWithoutAnAdvertChangesNothing) {
    Launch();
    Frames(1);
    PlayLevel(true);
    // With no advert to show, the handler stops before it claims anything or moves the level on,
    // so the request never reaches ShowAds. Moving on here would cost the player the plain reward,
    // which the next press still pays.
    GM().OnClick_LevelTakeReward(true);
    EXPECT_DOUBLE_EQ(Data().money, 200);
    EXPECT_EQ(Data().currentLevel, 0);
    EXPECT_TRUE(ShowAds::Instance()->successCallback.empty()) << "nothing was asked of the gateway";
    EXPECT_EQ(CurrentLevel()->node().name(), "Level0(Clone)");
    GM().OnClick_LevelTakeReward(false);  // the plain reward is still there to take
    EXPECT_DOUBLE_EQ(Data().money, 800);
    EXPECT_EQ(Data().currentLevel, 1);
}

// An advert network that answers when told, long after the press, as a real one does.
class LateAdProvider : public AdProvider {
public:
    const char* Name() const override { return "late"; }
    // One advert at a time: the provider is not ready while an answer is outstanding.
    bool IsRewardedReady() const override { return !pending; }
    void ShowRewarded(const std::string&, std::function<void(bool)> done) override { pending = std::move(done); }
    bool IsShowing() const override { return static_cast<bool>(pending); }
    // The callback is taken out of pending before it is called, so the provider is already free
    // while the callback runs, and a new request made from within it would not be overwritten.
    // Calling this with no advert showing throws std::bad_function_call.
    void Answer(bool watched) { std::exchange(pending, nullptr)(watched); }
    std::function<void(bool)> pending;
};

// The amount is counted when the advert ends, from the level number then in force: the press has
// already raised it.
TEST_F(GameManagerTest, TripledRewardPaysThreeTimesTheLevelInForceWhenTheAdvertEnds) {
    // The test keeps its own share of the provider so that it can answer the advert later, at a
    // moment of its choosing.
    auto ads = std::make_shared<LateAdProvider>();
    ShowAds::SetProvider(ads);
    Launch();
    Frames(1);
    PlayLevel(true);
    GM().OnClick_LevelTakeReward(true);
    EXPECT_EQ(Data().currentLevel, 1) << "the level moves on at the press";
    EXPECT_DOUBLE_EQ(Data().money, 200);
    // Read after the press, so this is the reward of level index 1, which is 660; the advert then
    // pays 1980 and the balance becomes 2180.
    const double reward = Data().GetLevelRewardValue();
    Frames(60);
    ads->Answer(true);
    EXPECT_DOUBLE_EQ(Data().money, 200 + 3 * reward) << "the reward of the level in force at the advert's end";
    EXPECT_DOUBLE_EQ(StoredMoney(), 200 + 3 * reward);

    PlayLevel(true);
    GM().OnClick_LevelTakeReward(true);
    // An advert closed early pays nothing, but the level has already moved on at the press and
    // stays there, so the index ends at 2 with the balance unchanged.
    ads->Answer(false);  // closed early
    Frames(60);
    EXPECT_DOUBLE_EQ(Data().money, 200 + 3 * reward);
    EXPECT_EQ(Data().currentLevel, 2);
}

TEST_F(GameManagerTest, PlainRewardAtLevelFourStoresFiveAndReplacesTheLevelBeforeTheNextTap) {
    // Stored before the launch, because the level is chosen while the scene loads.
    engine::SettingsStore::Current().SetInt("currentLevel", 4);
    Launch();
    ASSERT_EQ(CurrentLevel()->node().name(), "Level1(Clone)");  // 4 wraps to index 1 of 3
    Frames(1);
    engine::Ref<engine::Node> level4 = &CurrentLevel()->node();

    GM().OnClick_LevelTakeReward(false);
    EXPECT_DOUBLE_EQ(Data().money, 200 + 840);
    EXPECT_EQ(StoredLevel(), 5);
    // The old level is only marked for destruction at this point, while its successor is already
    // current. Index 5 wraps to entry 2 of the 3 templates.
    EXPECT_TRUE(level4->pendingDestroy());
    EXPECT_EQ(CurrentLevel()->node().name(), "Level2(Clone)");
    Frames(1);
    EXPECT_FALSE(level4);
    EXPECT_EQ(Data().gameState, State::TapToStartWindow);  // taking the reward leaves the state alone
}

TEST_F(GameManagerTest, RestartPressesWithinASecondOfAnAcceptedOneAreDropped) {
    Launch();
    Frames(1);
    struct Press {
        double after;  // seconds since the previous press
        int rebuilds;  // restarts accepted so far
    };
    // The second is measured from the last accepted press, and a dropped press does not extend it.
    // The third press comes 0.7 s after a dropped one but 0.5 + 0.7 = 1.2 s after the accepted
    // one, so it counts; the last likewise comes 0.1 + 1.1 = 1.2 s after it.
    const Press presses[] = {{0, 1}, {0.5, 1}, {0.7, 2}, {0.1, 2}, {1.1, 3}};
    for (const Press& p : presses) {
        Seconds(p.after);
        GM().OnClick_Restart();
        EXPECT_EQ(Count("GameManager", "RestartCurrentLevel"), p.rebuilds) << "press after " << p.after << " s";
    }
    EXPECT_EQ(Haptics::Count(HapticType::Medium), 3);  // dropped presses do nothing at all
}

TEST_F(GameManagerTest, VibrationToggleGivesOnePulseEachWayAndIsStored) {
    Launch();
    Frames(1);
    GM().OnClick_ChangeVibrationState();
    EXPECT_FALSE(Data().isVibration);
    // Switching vibration off still gives its pulse, although the setting is already false
    // afterwards.
    EXPECT_EQ(Haptics::Count(HapticType::Medium), 1);
    // The default passed here is true, so a false result can only come from the stored value.
    EXPECT_FALSE(CacheUtil::Get("isVibration", true));
    EXPECT_EQ(engine::SettingsStore::Current().GetInt("isVibration", -1), 0);
    EXPECT_TRUE(Saw("UIManager", "ActivateVibrationSprite False"));

    GM().OnClick_ChangeVibrationState();
    EXPECT_TRUE(Data().isVibration);
    EXPECT_EQ(Haptics::Count(HapticType::Medium), 2);
    EXPECT_EQ(engine::SettingsStore::Current().GetInt("isVibration", -1), 1);

    GM().OnClick_ChangeVibrationState();
    // No frame runs between the press and the restart, so the choice has to be stored by the press
    // itself.
    RestartProgram();
    EXPECT_FALSE(Data().isVibration);
}

TEST_F(GameManagerTest, SoundToggleMutesTheAudioAndIsStored) {
    Launch();
    Frames(1);
    EXPECT_TRUE(Data().isSound);
    EXPECT_FALSE(engine::Audio::Muted());
    GM().OnClick_ChangeSoundState();
    EXPECT_FALSE(Data().isSound);
    EXPECT_TRUE(engine::Audio::Muted());
    EXPECT_EQ(engine::SettingsStore::Current().GetInt("isSound", -1), 0);
    EXPECT_EQ(Haptics::Count(HapticType::Medium), 1);

    RestartProgram();  // a muted game starts muted
    EXPECT_FALSE(Data().isSound);
    EXPECT_TRUE(engine::Audio::Muted());
    GM().OnClick_ChangeSoundState();
    EXPECT_FALSE(engine::Audio::Muted());
    EXPECT_EQ(engine::SettingsStore::Current().GetInt("isSound", -1), 1);
}

TEST_F(GameManagerTest, EveryPulsingHandlerPulsesOnceAndNoneWhileVibrationIsOff) {
    struct Case {
        const char* name;
        std::function<void(GameManager&)> call;
    };
    const Case cases[] = {
        {"OnClick_TapToStart", [](GameManager& g) { g.OnClick_TapToStart(); }},
        {"OnClick_LevelTakeReward", [](GameManager& g) { g.OnClick_LevelTakeReward(false); }},
        {"OnClick_LevelComplete", [](GameManager& g) { g.OnClick_LevelComplete(false); }},
        {"OnClick_Restart", [](GameManager& g) { g.OnClick_Restart(); }},
        {"OnEvent_UpgradeBuyed", [](GameManager& g) { g.OnEvent_UpgradeBuyed(); }},
        {"OnClick_Respawn", [](GameManager& g) { g.OnClick_Respawn(); }},
        {"light pulse", [](GameManager&) { GameManager::Haptic(HapticType::Light); }},
    };
    Launch();
    Frames(1);
    for (bool vibration : {true, false}) {
        // Written to the field directly, since the toggle handler would give a pulse of its own
        // and store the setting.
        Data().isVibration = vibration;
        for (const Case& c : cases) {
            // The counts are cleared before the wait, not after it, so a late pulse from the
            // previous handler would also show up as a wrong count.
            Haptics::ResetCounts();
            Seconds(1.1);  // past the restart debounce
            c.call(GM());
            // Both strengths are added up because the last case sends a light pulse while the
            // handlers send medium ones.
            const int pulses = Haptics::Count(HapticType::Medium) + Haptics::Count(HapticType::Light);
            EXPECT_EQ(pulses, vibration ? 1 : 0) << c.name << " with vibration " << vibration;
        }
    }
}

TEST_F(GameManagerTest, DesignerSwitchesArePublishedOnTheFirstFrameAndFollowChanges) {
    Launch();
    // The switches are changed after loading but before the first frame, which is when they are
    // published to the static sizes and to the UI.
    GM().isBig = true;
    GM().isWithoutUI = true;
    engine::Node* uiRoot = UIManager::Instance()->node().GetChild(0);
    Frames(1);
    EXPECT_FLOAT_EQ(GameManager::GuySize, 1.5f);
    EXPECT_FLOAT_EQ(GameManager::RollerSize, 0.66f);
    // The interface is hidden by scaling its root to zero and comes back when the scale returns to
    // 1.
    EXPECT_EQ(uiRoot->transform.localScale(), engine::Vec3(0));

    GM().isBig = false;
    GM().isWithoutUI = false;
    Frames(1);
    EXPECT_FLOAT_EQ(GameManager::GuySize, 1);
    EXPECT_FLOAT_EQ(GameManager::RollerSize, 1);
    EXPECT_EQ(uiRoot->transform.localScale(), engine::Vec3(1));
}

TEST_F(GameManagerTest, PlayerDiedOpensTheLosePanelTwoSecondsLaterWithTheLevelGone) {
    // The shared set-up does not turn on this switch, and the Enable line checked below depends on
    // it.
    CameraMover::isDebug = true;
    Launch();
    Frames(1);
    GM().OnClick_TapToStart();
    GM().OnEvent_PlayerDied();
    Seconds(1.9);
    EXPECT_FALSE(Saw("UIManager", "ShowGameOverPanel"));
    // The level stays in place during the two-second wait and is removed by the time the lose
    // panel is open.
    EXPECT_NE(CurrentLevel(), nullptr);
    Seconds(0.2);
    EXPECT_TRUE(Saw("UIManager", "ShowGameOverPanel"));
    EXPECT_TRUE(Saw("CameraMover", "Enable"));
    EXPECT_EQ(CurrentLevel(), nullptr);
    EXPECT_FALSE(Level::Instance);
    EXPECT_EQ(Data().gameState, State::LevelFail);

    // The next tap builds the level again before starting it.
    GM().OnClick_TapToStart();
    ASSERT_NE(CurrentLevel(), nullptr);
    EXPECT_EQ(Running()->node().name(), "Cut");
}

TEST_F(GameManagerTest, EventHandlersSetTheGameState) {
    struct Case {
        const char* name;
        std::function<void(GameManager&)> call;
        State expected;
    };
    // The cases run one after another on the same game, so their order matters. Most expect a
    // different state from the case before and therefore show that the handler sets it. Taking the
    // reward leaves the state alone, so its PlayingAnimation is the one left by the restart just
    // before it.
    const Case cases[] = {
        {"OnEvent_LevelAnimationEnd", [](GameManager& g) { g.OnEvent_LevelAnimationEnd(); }, State::PlayingGame},
        {"OnEvent_LevelCompleted", [](GameManager& g) { g.OnEvent_LevelCompleted(); }, State::LevelComplete},
        {"StartNextLevel", [](GameManager& g) { g.StartNextLevel(); }, State::PlayingAnimation},
        {"OnEvent_GameLose", [](GameManager& g) { g.OnEvent_GameLose(); }, State::LevelFail},
        {"RestartCurrentLevel", [](GameManager& g) { g.RestartCurrentLevel(); }, State::PlayingAnimation},
        {"OnClick_LevelTakeReward", [](GameManager& g) { g.OnClick_LevelTakeReward(false); }, State::PlayingAnimation},
    };
    Launch();
    Frames(1);
    for (const Case& c : cases) {
        c.call(GM());
        EXPECT_EQ(Data().gameState, c.expected) << c.name;
    }
}

TEST_F(GameManagerTest, LevelCompletedOpensTheRewardPanelOneSecondLater) {
    Launch();
    Frames(1);
    GM().OnEvent_LevelCompleted();
    // This event has a delay of one second, shorter than the two seconds that follow the ending of
    // the mini-games.
    Seconds(0.9);
    EXPECT_FALSE(Saw("UIManager", "ShowLevelRewardPanel"));
    Seconds(0.2);
    EXPECT_TRUE(Saw("UIManager", "ShowLevelRewardPanel"));
}

TEST_F(GameManagerTest, StartNextLevelAfterALossCreatesAndStoresTheNextNumberWithoutStartingIt) {
    Launch();
    Frames(1);
    GM().OnEvent_GameLose();
    GM().StartNextLevel();
    EXPECT_EQ(Data().currentLevel, 1);
    EXPECT_EQ(StoredLevel(), 1);
    EXPECT_EQ(CurrentLevel()->node().name(), "Level1(Clone)");
    // The new level is created and its number stored, but its mini-games wait for a tap.
    EXPECT_TRUE(FlowTestMinigame::Started().empty());
}

TEST_F(GameManagerTest, AddEarningsShowsAndAddsTheSameAmount) {
    EffectsManager::isDebug = true;
    Launch();
    GM().OnEvent_AddEarnings(engine::Vec3(1, 2, 3));
    // Without upgrades one earning is 30, so the effect shows 30 and the balance becomes 200 + 30
    // = 230.
    EXPECT_TRUE(Saw("EffectsManager", "CreateEarningEffect 30"));
    EXPECT_DOUBLE_EQ(Data().money, 230);
}

}  // namespace
