// Each shipped level template, loaded from content/ with the shipped game scene and played to
// both of its endings through injected pointer input only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/ShippedGame.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Text.h"
#include "game/flow/MiniGamesController.h"
#include "game/fx/CameraShake.h"
#include "game/minigames/ChooserMiniGame.h"
#include "game/minigames/CutMinigame.h"
#include "game/minigames/FingerController.h"
#include "game/minigames/FingersMinigame.h"
#include "game/minigames/PushMinigame.h"
#include "game/minigames/TongueMinigame.h"

namespace {

// Plays each level of kLevels twice, once to each ending, and checks the scene on the way. The
// test parameter is an index into kLevels and also the number passed to CreateLevel. StartLevel
// builds the level and taps to begin; PlayTo then goes through the expected games, checks the
// class of the current one and passes it to the matching play method. Completion is read from the
// log, which is cleared before each game so that an earlier line cannot count. A fatal assertion
// leaves only the method it is in, so HasFatalFailure is asked after each game and after PlayTo.
enum class Game { Cut, Fingers, Push, Tongue, Chooser };
// Supplies the name for the failure trace in PlayTo. With no default label, a compiler can warn
// when a new Game value has no case here; "?" is returned only for a value outside the enum.
const char* GameName(Game g) {
    switch (g) {
        case Game::Cut:
            return "cut";
        case Game::Fingers:
            return "fingers";
        case Game::Push:
            return "push";
        case Game::Tongue:
            return "tongue";
        case Game::Chooser:
            return "chooser";
    }
    return "?";
}

struct LevelCase {
    const char* name;         // template root, catalogue order
    // Must match the level's own list in length and order: PlayTo compares the sizes and then the
    // class of each game.
    std::vector<Game> games;  // the mini-games in play order
    bool marriage;            // the chooser's theme
};

// The position in this table matters: it is the level number to create, and the entry after it is
// the level expected once the reward is taken. The chooser need not come last: Level4 has a push
// game after it, so its ending starts only when that is done.
const std::vector<LevelCase> kLevels = {
    {"Level1", {Game::Cut, Game::Fingers, Game::Chooser}, true},
    {"Level2", {Game::Push, Game::Tongue, Game::Chooser}, false},
    {"Level3", {Game::Cut, Game::Push, Game::Fingers, Game::Chooser}, true},
    {"Level4", {Game::Fingers, Game::Tongue, Game::Chooser, Game::Push}, false},
    {"Level5", {Game::Tongue, Game::Cut, Game::Fingers, Game::Chooser}, true},
    {"Level6", {Game::Cut, Game::Fingers, Game::Push, Game::Tongue, Game::Chooser}, false},
};

// At the 540-pixel-wide size the bot plays at, fingers at least this far apart.
constexpr float kMinFingerGapAt540 = 60;

}  // namespace

// One instance runs per test and parameter, so two tests over six levels make twelve runs, each
// loading the game anew in StartLevel.
class ShippedLevel : public ShippedGameTest, public ::testing::WithParamInterface<int> {
protected:
    const LevelCase& Case() const { return kLevels[static_cast<size_t>(GetParam())]; }
    // The theme flag decides both which panel must be showing and where Answer looks for its
    // buttons.
    const char* ChooserPanel() const { return Case().marriage ? "MarriageChooserMinigamePanel" : "PregnancyChooserMinigamePanel"; }

    // Leaves the level just after the starting tap, with the first mini-game about to be checked
    // by PlayTo. The hand is tested on both sides of that tap, because it must appear with the tap
    // and not before.
    void StartLevel() {
        LoadGame();
        LevelManager::Instance()->CreateLevel(GetParam(), true);
        Frames(150);  // the camera has glided to the start view
        ASSERT_NE(level(), nullptr);
        // The "(Clone)" suffix tells the built instance from the template itself, whose root
        // carries the bare name.
        ASSERT_EQ(level()->node().name(), std::string(Case().name) + "(Clone)");
        ASSERT_TRUE(L("Idle")->activeSelf());
        EXPECT_FALSE(L("Hand")->activeSelf()) << "the start view would cut the hand at its edge";
        TapToStart();
        EXPECT_TRUE(L("Hand")->activeSelf());
    }

    // Returns null when the level has no controller, so the caller's null check covers that as
    // well as a missing game. The result is valid for the current game only and has to be asked
    // for again after each completion.
    MinigameBase* Current() const {
        auto* c = level()->miniGamesController.get();
        return c ? c->currentMinigame() : nullptr;
    }

    // The pointer stays down from Press to Release, since this game is played by holding. Three
    // moments are told apart: t reaching 1, the panel hiding a frame later, and the completion
    // line after the release.
    void PlayCut(CutMinigame& cut) {
        EXPECT_TRUE(PanelShown("CutMinigamePanel"));
        Press();
        // An exact comparison of a float works only if t stops at exactly 1. A change that let it
        // step past, say from 0.99 to 1.01, would make this wait fail.
        ASSERT_TRUE(RunUntil([&] { return cut.t == 1; }));
        EXPECT_FALSE(log.Contains("CutMinigame Completed")) << "t must be 1 at least one frame before completion";
        Frames(1);
        EXPECT_FALSE(PanelShown("CutMinigamePanel"));
        Release();
        ASSERT_TRUE(RunUntil([&] { return log.Contains("CutMinigame Completed"); }, 120));
    }

    // The four fingers lie on screen, apart, and a ray through each one's middle hits it.
    void CheckFingersReachable(std::vector<FingerController*>& fingers, std::vector<engine::Vec2>& points) {
        engine::Camera* cam = engine::Camera::main();
        ASSERT_NE(cam, nullptr);
        float w = static_cast<float>(eng->screenWidth()), h = static_cast<float>(eng->screenHeight());
        for (FingerController* f : fingers) {
            auto* box = f->node().GetScript<engine::BoxCollider>();
            ASSERT_NE(box, nullptr) << f->node().Path();
            // The box centre is local to the finger's node, so it is turned into a world position
            // before being projected. The node's own origin could lie away from the part that can
            // be tapped.
            engine::Vec3 s = cam->WorldToScreenPoint(f->node().transform.TransformPoint(box->center));
            EXPECT_GT(s.z, 0) << f->node().Path() << " is behind the camera";
            // A margin of 5% on each side: on a screen 540 wide, x must lie between 27 and 513.
            EXPECT_TRUE(s.x > 0.05f * w && s.x < 0.95f * w && s.y > 0.05f * h && s.y < 0.95f * h)
                << f->node().Path() << " at " << s.x << "," << s.y;
            points.push_back({s.x, s.y});
            auto hit = engine::Physics::Raycast(cam->ScreenPointToRay({s.x, s.y}));
            ASSERT_TRUE(hit.has_value()) << f->node().Path();
            // Being on screen is not enough: a collider in front of the finger would take the tap,
            // so the ray must report this very node.
            EXPECT_EQ(hit->node(), &f->node()) << "a tap on " << f->node().Path() << " hits "
                                               << (hit->node() ? hit->node()->Path() : "nothing");
        }
        // The gap grows with the screen width: 60 pixels at 540 become 120 at 1080.
        float minGap = w * kMinFingerGapAt540 / 540;
        // Starting b at a + 1 visits each pair once and never compares a finger with itself; four
        // fingers give six pairs.
        for (size_t a = 0; a < points.size(); ++a)
            for (size_t b = a + 1; b < points.size(); ++b)
                EXPECT_GE(glm::length(points[a] - points[b]), minGap) << fingers[a]->node().name() << " and " << fingers[b]->node().name();
    }

    // Taps a wrong finger and then the right one. The order cannot be swapped, because the right
    // finger disables the game.
    void PlayFingers(FingersMinigame& game) {
        ASSERT_TRUE(RunUntil([&] { return game.isCatchRaycast; }, 300));
        Frames(2);
        std::vector<FingerController*> fingers;
        level()->node().Walk([&](engine::Node& n) {
            if (auto* f = n.GetScript<FingerController>()) fingers.push_back(f);
        });
        ASSERT_EQ(fingers.size(), 4u);
        EXPECT_EQ(std::count_if(fingers.begin(), fingers.end(), [](auto* f) { return f->IsCorrectFinger(); }), 1);
        // The fingers are in the order of the tree walk, so this also requires the template to
        // list them by type, 0 to 3.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<int>(fingers[static_cast<size_t>(i)]->TypeOfFinger()), i);
        std::vector<engine::Vec2> points;
        CheckFingersReachable(fingers, points);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(PanelShown("FingersMinigamePanel"));
        EXPECT_EQ(FindDeep(*Panel("FingersMinigamePanel"), "TapText")->GetScript<engine::Text>()->text, "TAP THE CORRECT FINGER");

        // One wrong finger first: it plays and shakes the scene, the game goes on.
        size_t right = 0, wrong = 0;
        // The conditional picks which variable receives i. If finger 1 is correct, wrong becomes
        // 0, then 2, then 3, so the last wrong finger is the one tapped.
        for (size_t i = 0; i < 4; ++i) (fingers[i]->IsCorrectFinger() ? right : wrong) = i;
        Tap(points[wrong]);
        EXPECT_TRUE(fingers[wrong]->IsOpened());
        EXPECT_TRUE(game.enabled());
        EXPECT_TRUE(CameraShake::Instance()->isShaking) << "a wrong finger shakes";
        Frames(70);  // the hand's finger clip has played out
        // Tested after the wait, so a wrong finger that ended the game late would be noticed too.
        EXPECT_FALSE(log.Contains("FingersMinigame Completed"));
        Tap(points[right]);
        EXPECT_TRUE(fingers[right]->IsOpened());
        // The game is disabled at once, but its completion line comes later, so the two are
        // checked separately.
        EXPECT_FALSE(game.enabled());
        ASSERT_TRUE(RunUntil([&] { return log.Contains("FingersMinigame Completed"); }, 300));
    }

    // A single tap at a free point finishes this game; no target has to be hit.
    void PlayPush() {
        Frames(10);
        EXPECT_TRUE(PanelShown("PushMinigamePanel"));
        Tap(kFreePoint);
        ASSERT_TRUE(RunUntil([&] { return log.Contains("PushMinigame Completed"); }, 120));
    }

    // Checks the outcome right after the click, before an ending is shown. In Level4 another game
    // still follows, so the answer has to be stored in the level until then.
    void Answer(bool right) {
        Frames(30);  // the panel has grown
        EXPECT_TRUE(PanelShown(ChooserPanel()));
        auto* b = PanelButton(ChooserPanel(), right ? "CorrectButton" : "UncorrectButton");
        ASSERT_NE(b, nullptr);
        Click(*b);
        EXPECT_EQ(level()->IsHappyEnd(), right);
    }

    // Plays every mini-game in order, answering the chooser as asked.
    void PlayTo(bool happy) {
        const auto& games = Case().games;
        auto* controller = level()->miniGamesController.get();
        ASSERT_NE(controller, nullptr);
        // Equal lengths make sure the loop below neither runs past the level's games nor leaves
        // one unplayed.
        ASSERT_EQ(controller->minigames.size(), games.size());
        for (size_t i = 0; i < games.size(); ++i) {
            SCOPED_TRACE(std::string("mini-game ") + std::to_string(i) + " (" + GameName(games[i]) + ")");
            // Fetched anew on each turn, because the controller moves on once the previous game
            // completes.
            MinigameBase* g = Current();
            ASSERT_NE(g, nullptr);
            ASSERT_TRUE(g->isActiveAndEnabled());
            EXPECT_FALSE(L("Idle")->activeSelf());
            // Cleared at the start of a turn and not at the end, so lines written during and after
            // the last game are still there when the tests look for "Happy End" or "Sad End".
            log.Clear();
            switch (games[i]) {
                case Game::Cut: {
                    // The cast doubles as the order check: it gives null when the level's game is
                    // of another class than the table says.
                    auto* cut = dynamic_cast<CutMinigame*>(g);
                    ASSERT_NE(cut, nullptr);
                    PlayCut(*cut);
                    break;
                }
                case Game::Fingers: {
                    auto* f = dynamic_cast<FingersMinigame*>(g);
                    ASSERT_NE(f, nullptr);
                    PlayFingers(*f);
                    break;
                }
                case Game::Push:
                    ASSERT_NE(dynamic_cast<PushMinigame*>(g), nullptr);
                    PlayPush();
                    break;
                case Game::Tongue:
                    ASSERT_NE(dynamic_cast<TongueMinigame*>(g), nullptr);
                    // No input is given in this case: the scene runs by itself, and the test only
                    // watches the hint appear and go away.
                    Frames(30);
                    EXPECT_TRUE(PanelShown("TongueMinigamePanel")) << "the scene to watch has its hint";
                    ASSERT_TRUE(RunUntil([&] { return log.Contains("TongueMinigame Completed"); }, 600));
                    EXPECT_FALSE(PanelShown("TongueMinigamePanel"));
                    break;
                case Game::Chooser: {
                    auto* c = dynamic_cast<ChooserMiniGame*>(g);
                    ASSERT_NE(c, nullptr);
                    EXPECT_EQ(c->chooserType,
                              Case().marriage ? ChooserMiniGame::ChooserType::MARRIAGE : ChooserMiniGame::ChooserType::PREGNANCY);
                    Answer(happy);
                    break;
                }
            }
            // A failed assertion inside a play method returns only from that method; without this
            // test the loop would go on with a game that never finished.
            if (HasFatalFailure()) return;
            // g is used after its game has completed, so finishing must deactivate the node and
            // leave it alive.
            EXPECT_FALSE(g->node().activeSelf());
        }
    }
};

TEST_P(ShippedLevel, RightAnswerPlaysToTheHappyEndingAndTheRewardLoadsTheNextLevel) {
    StartLevel();
    PlayTo(true);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(log.Contains("Happy End"));
    EXPECT_TRUE(L("CompletePlayer")->activeSelf());
    EXPECT_TRUE(L("Character")->activeSelf());
    EXPECT_FALSE(L("FailPlayer")->activeSelf());
    EXPECT_FALSE(L("Hand")->activeSelf());
    auto* confetti = level()->miniGamesController->confetti.get();
    ASSERT_NE(confetti, nullptr);
    // One more frame gives the particle system an update in which to emit before its particles are
    // counted.
    Frames(1);
    EXPECT_GT(confetti->particleCount(), 0);
    engine::Vec3 view = L("Views/Complete")->transform.position();
    // Checked without waiting, with a wide tolerance of 0.6; the sad ending waits for its camera
    // and asks for 0.05.
    EXPECT_LT(glm::length(CamPos() - view), 0.6f);

    ASSERT_TRUE(RunUntil([&] { return PanelShown("LevelRewardPanel"); }, 200));
    auto* take = PanelButton("LevelRewardPanel", "LevelRewardButton");
    ASSERT_NE(take, nullptr);
    // The button is found even while it is hidden. activeInHierarchy also covers its parents, so
    // the wait ends only when it can really be seen.
    ASSERT_TRUE(RunUntil([&] { return take->node().activeInHierarchy(); }, 300));
    Frames(30);
    Click(*take);
    Frames(5);
    ASSERT_NE(level(), nullptr);
    // The modulo wraps the catalogue: after index 5, (5 + 1) % 6 is 0, so Level6 is followed by
    // Level1.
    const LevelCase& next = kLevels[static_cast<size_t>(GetParam() + 1) % kLevels.size()];
    EXPECT_EQ(level()->node().name(), std::string(next.name) + "(Clone)");
}

TEST_P(ShippedLevel, WrongAnswerPlaysToTheSadEndingAndRestartRebuildsTheLevel) {
    StartLevel();
    PlayTo(false);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(log.Contains("Sad End"));
    EXPECT_TRUE(L("FailPlayer")->activeSelf());
    EXPECT_FALSE(L("CompletePlayer")->activeSelf());
    EXPECT_FALSE(L("Hand")->activeSelf());
    engine::Node* fail = L("Views/Fail");
    // The target position is read anew on each check, and the wait ends once the camera is closer
    // than 0.05 to it.
    ASSERT_TRUE(RunUntil([&] { return glm::length(CamPos() - fail->transform.position()) < 0.05f; }, 600));

    ASSERT_TRUE(RunUntil([&] { return PanelShown("LevelLosePanel"); }, 200));
    auto* restart = PanelButton("LevelLosePanel", "LevelLoseRestartButton");
    ASSERT_NE(restart, nullptr);
    // Taken before the click, because it is the only proof of a rebuild: the new level has the
    // same name as the old one. The reference turns false when the old Level is destroyed.
    engine::Ref<Level> old(level());
    Frames(30);
    Click(*restart);
    Frames(5);
    EXPECT_FALSE(old);
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(level()->node().name(), std::string(Case().name) + "(Clone)");
    // Idle was off while the games were played, so finding it on shows that the new level waits at
    // its start again.
    EXPECT_TRUE(L("Idle")->activeSelf());
}

// The end of Range is exclusive, so the indices run from 0 to 5 and a new table entry is picked up
// without a change here. Level names become test name suffixes, so they must be unique and use
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(LevelTemplates, ShippedLevel, ::testing::Range(0, static_cast<int>(kLevels.size())),
                         [](const ::testing::TestParamInfo<int>& p) { return kLevels[static_cast<size_t>(p.param)].name; });
