// The bot against the fixture game, in process: it plays only through injected pointer input,
// so these runs go through the real buttons, mini-games and panels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/data/MainData.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/minigames/FingerController.h"
#include "game/minigames/FingersMinigame.h"
#include "game/ui/UIManager.h"
#include "game/autoplay/AutoplayGame.h"
#include "support/TestEngine.h"

using Lines = std::vector<std::string>;

class AutoPlayerTest : public testing_support::EngineTest {
protected:
    std::string ContentRoot() const override { return autoplay_fixture::ContentRoot(TAPSTORY_SOURCE_DIR); }

    // Loads the game and starts the bot before the first frame, as the program's hook does.
    AutoPlayer* StartBot(AutoPlayer::Settings s, const std::function<void(engine::Json&)>& edit = {}) {
        autoplay_fixture::InstallGame(*eng, TAPSTORY_SOURCE_DIR, edit);
        eng->LoadScene(0);
        AutoPlayer* bot = AutoPlayer::Start(s);
        bot->output = [this](const std::string& line) { printed.push_back(line); };
        return bot;
    }
    // Runs until the bot is done or has failed; 10 minutes of game time at most.
    bool RunBot(AutoPlayer* bot, int maxFrames = 36000) {
        return eng->RunUntil([&] { return bot->done() || bot->failed(); }, maxFrames) && !bot->failed();
    }
    static MainData& Data() { return *MainData::Instance(); }
    static UIManager& Ui() { return *UIManager::Instance(); }
    static uint64_t LevelId() {
        Level* l = LevelManager::Instance()->currentLevel.get();
        return l ? l->node().instanceId() : 0;
    }
    // Counts the clicks a button gets from here on.
    static void CountClicks(const engine::Ref<engine::Button>& b, int& count) {
        b->onClick.AddListener([&count] { ++count; });
    }

    Lines printed;
};

TEST_F(AutoPlayerTest, ThreeLevelsRightAnswerPayThePlainRewards) {
    AutoPlayer* bot = StartBot({.levels = 3, .answer = AutoPlayer::Answer::Right});
    int x3 = 0, plain = 0, restart = 0;
    CountClicks(Ui().levelRewardPanel.levelRewardX3Button, x3);
    CountClicks(Ui().levelRewardPanel.levelRewardButton, plain);
    CountClicks(Ui().levelLosePanel.levelLoseRestartButton, restart);

    ASSERT_TRUE(RunBot(bot)) << bot->failure();
    // 200 to start, then 600, 660 and 720 for level numbers 0, 1 and 2.
    EXPECT_EQ(printed, (Lines{"level 1: happy, balance 800", "level 2: happy, balance 1460", "level 3: happy, balance 2180"}));
    EXPECT_EQ(bot->lines(), printed);
    EXPECT_EQ(Data().money, 2180);
    EXPECT_EQ(Data().currentLevel, 3);
    engine::SettingsStore::Current().Commit();
    EXPECT_EQ(engine::SettingsStore::Current().GetInt("currentLevel"), 3);
    double stored = 0;
    ASSERT_TRUE(engine::SettingsStore::ParseDouble(engine::SettingsStore::Current().GetString("money"), stored));
    EXPECT_EQ(stored, 2180);

    EXPECT_EQ(x3, 0) << "the bot never takes the advert reward";
    EXPECT_EQ(plain, 3);
    EXPECT_EQ(restart, 0);
    // Both catalogue levels were played through all their mini-games.
    EXPECT_EQ(log.Count("CutMinigame Completed"), 2);  // levels 1 and 3 are the mini-game level
    EXPECT_EQ(log.Count("FingersMinigame Completed"), 2);
    EXPECT_EQ(log.Count("PushMinigame Completed"), 2);
    EXPECT_EQ(log.Count("Happy End"), 3);
    EXPECT_FALSE(log.Contains("Sad End"));
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
}

// Relayed: every press and release comes back through the input several frames late (as a
// browser test's touch events do); the bot waits for each and plays the same three levels.
TEST_F(AutoPlayerTest, RelayedPointerComesBackLateAndPlaysTheSameLevels) {
    struct Action {
        bool down;
        engine::Vec2 p;
        uint64_t due;
    };
    std::vector<Action> queue;
    int relayed = 0;
    AutoPlayer::Settings s{.levels = 3, .answer = AutoPlayer::Answer::Right};
    s.relay = [&](bool down, engine::Vec2 p) {
        ++relayed;
        queue.push_back({down, p, engine::Time::frameCount() + 4});
    };
    AutoPlayer* bot = StartBot(s);
    const bool ok = eng->RunUntil(
        [&] {
            while (!queue.empty() && queue.front().due <= engine::Time::frameCount()) {
                const Action a = queue.front();
                queue.erase(queue.begin());
                engine::Input::InjectPointerMove(a.p);
                if (a.down) engine::Input::InjectPointerDown(a.p);
                else engine::Input::InjectPointerUp(a.p);
            }
            return bot->done() || bot->failed();
        },
        36000);
    ASSERT_TRUE(ok && !bot->failed()) << bot->failure();
    EXPECT_EQ(printed, (Lines{"level 1: happy, balance 800", "level 2: happy, balance 1460", "level 3: happy, balance 2180"}));
    EXPECT_EQ(relayed, 2 * bot->presses()) << "each press relayed, and its release";
}

// A wrong answer: the lose panel opens, nothing is paid, and the restart rebuilds level 1,
// which then pays level 1's reward once answered right.
TEST_F(AutoPlayerTest, WrongAnswerLosesAndRestartRebuildsTheSameLevel) {
    AutoPlayer* bot = StartBot({.levels = 2, .answer = AutoPlayer::Answer::Wrong});
    int restart = 0, plain = 0;
    CountClicks(Ui().levelLosePanel.levelLoseRestartButton, restart);
    CountClicks(Ui().levelRewardPanel.levelRewardButton, plain);

    ASSERT_TRUE(eng->RunUntil([&] { return log.Contains("Sad End"); }, 6000));
    const uint64_t lost = LevelId();
    ASSERT_NE(lost, 0u);
    EXPECT_TRUE(printed.empty()) << "a level is finished only once the restart has rebuilt it";
    ASSERT_TRUE(eng->RunUntil([&] { return restart == 1; }, 600));
    EXPECT_EQ(Data().money, 200);

    ASSERT_TRUE(RunBot(bot)) << bot->failure();
    EXPECT_EQ(printed, (Lines{"level 1: sad, balance 200", "level 1: sad, balance 200"}));
    EXPECT_EQ(restart, 2);
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(Data().money, 200);
    EXPECT_EQ(Data().currentLevel, 0);
    EXPECT_NE(LevelId(), lost);

    bot->settings.levels = 3;
    bot->settings.answer = AutoPlayer::Answer::Right;
    ASSERT_TRUE(RunBot(bot)) << bot->failure();
    EXPECT_EQ(printed.back(), "level 1: happy, balance 800");
    EXPECT_EQ(log.Count("Sad End"), 2);
}

// It waits for each widget: the tap-to-start press comes only once the panel's show animation
// has played out, and the plain reward button is pressed only once it has appeared (3 s after
// the reward panel).
TEST_F(AutoPlayerTest, PressesOnlySettledWidgets) {
    AutoPlayer* bot = StartBot({.levels = 1});
    engine::Animator* tapPanel = Ui().tapToStartPanel.currentAnimator.get();
    ASSERT_NE(tapPanel, nullptr);
    int presses = 0;
    double rewardShownAt = -1, rewardPressedAt = -1;
    std::vector<std::string> tapStateAtPress;
    ASSERT_TRUE(eng->RunUntil(
        [&] {
            const double now = engine::Time::timeAsDouble();
            engine::Node* rewardContent = Ui().levelRewardPanel.current->GetChild(0);
            if (rewardShownAt < 0 && rewardContent->transform.localScale().x == 1) rewardShownAt = now;
            if (bot->presses() != presses) {
                presses = bot->presses();
                if (presses == 1) {
                    auto info = tapPanel->GetCurrentAnimatorStateInfo();
                    tapStateAtPress = {info.name, info.normalizedTime >= 1 ? "settled" : "moving"};
                }
                if (rewardShownAt >= 0 && rewardPressedAt < 0) rewardPressedAt = now;
            }
            return bot->done() || bot->failed();
        },
        6000));
    ASSERT_FALSE(bot->failed()) << bot->failure();
    EXPECT_EQ(tapStateAtPress, (std::vector<std::string>{"Show", "settled"}));
    ASSERT_GE(rewardShownAt, 0);
    ASSERT_GE(rewardPressedAt, 0);
    EXPECT_GE(rewardPressedAt - rewardShownAt, 3.0 - 1e-6);
    EXPECT_EQ(printed, (Lines{"level 1: happy, balance 800"}));
}

// Without the way forward (the tap-to-start button cannot be pressed) nothing progresses; the
// watchdog gives up after 60 s of game time with one line that says what the bot waited for.
TEST_F(AutoPlayerTest, WatchdogFailsAfterSixtySecondsWithoutProgress) {
    AutoPlayer* bot = StartBot({.levels = 1}, [](engine::Json& j) {
        for (auto& r : j["roots"]) {
            if (r["name"] != "MainCanvas") continue;
            for (auto& panel : r["children"][0]["children"]) {
                if (panel["name"] != "TapToStartPanel") continue;
                for (auto& el : panel["children"][0]["children"])
                    if (el["name"] == "TapToPlayButton")
                        for (auto& s : el["scripts"])
                            if (s["type"] == "Button") s["fields"]["interactable"] = false;
            }
        }
    });
    Frames(59 * 60);
    EXPECT_FALSE(bot->failed());
    EXPECT_EQ(bot->presses(), 0);
    ASSERT_TRUE(eng->RunUntil([&] { return bot->failed(); }, 3 * 60));
    EXPECT_NEAR(engine::Time::timeAsDouble(), 60, 1.0);
    EXPECT_NE(bot->failure().find("no progress for 60 s of game time"), std::string::npos) << bot->failure();
    EXPECT_NE(bot->failure().find("tap-to-start"), std::string::npos) << bot->failure();
    EXPECT_FALSE(bot->done());
    EXPECT_TRUE(printed.empty());
}

// Random answers come from the engine's seeded stream: the same seed plays the same levels.
TEST_F(AutoPlayerTest, RandomAnswersRepeatWithTheSeed) {
    AutoPlayer* bot = StartBot({.levels = 4, .answer = AutoPlayer::Answer::Random});
    ASSERT_TRUE(RunBot(bot)) << bot->failure();
    const Lines first = printed;
    ASSERT_EQ(first.size(), 4u);

    TearDown();
    SetUp();
    printed.clear();
    bot = StartBot({.levels = 4, .answer = AutoPlayer::Answer::Random});
    ASSERT_TRUE(RunBot(bot)) << bot->failure();
    EXPECT_EQ(printed, first);
}

// Fingers: with the wrong-finger chance at 1 the bot tries wrong fingers first (each plays on
// the hand) and still ends on the right one; at 0 it taps the right finger alone.
TEST_F(AutoPlayerTest, FingersWrongTriesThenTheRightOne) {
    struct Case {
        float chance;
        bool wrongTried;
    };
    for (Case c : {Case{1.0f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.chance);
        TearDown();
        SetUp();
        AutoPlayer* bot = StartBot({.levels = 1, .wrongFingerChance = c.chance});
        const int cuts = log.Count("CutMinigame Completed");
        ASSERT_TRUE(eng->RunUntil([&] { return log.Count("CutMinigame Completed") > cuts; }, 3000));
        Level* level = LevelManager::Instance()->currentLevel.get();
        auto fingers = level->node().GetScriptsInChildren<FingerController>();
        ASSERT_EQ(fingers.size(), 4u);
        auto* game = level->node().Find("Sequence/Fingers")->GetScript<FingersMinigame>();
        ASSERT_TRUE(eng->RunUntil([&] { return game->isCatchRaycast; }, 3000));
        ASSERT_TRUE(eng->RunUntil([&] { return !game->enabled(); }, 3000)) << bot->failure();
        int wrongOpened = 0;
        for (auto* f : fingers) {
            if (f->IsCorrectFinger()) EXPECT_TRUE(f->IsOpened());
            else if (f->IsOpened()) ++wrongOpened;
        }
        EXPECT_EQ(wrongOpened > 0, c.wrongTried);
        EXPECT_LE(wrongOpened, 2);
        ASSERT_TRUE(RunBot(bot)) << bot->failure();
        EXPECT_EQ(printed.back(), "level 1: happy, balance 800");
        printed.clear();
    }
}
