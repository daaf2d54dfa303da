// The reward features in the shipped game: the side button opens the upgrades panel, whose
// buttons sell with three distinct looks and whose close button hides it; house 0's three
// bonus offers and timers lie clear of every hint and chooser element; a bonus quit with time
// left is found active after a restart; the tap boost's cue shows while taps come; the wheel's
// slots carry their pictures and units and read upright as the wheel turns, and its win panel
// hides the wheel at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "ShippedGame.h"
#include "engine/app/Headless.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/platform/store/SettingsStore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "game/data/MainData.h"
#include "game/data/PrefsStore.h"
#include "game/rewards/BonusController.h"
#include "game/rewards/ClickBoost.h"
#include "game/rewards/RouletteFreeSlot.h"
#include "game/rewards/RouletteGame.h"
#include "game/rewards/UpgradeSystem.h"
#include "game/ui/ButtonOutlook.h"
#include "game/ui/UIManager.h"

namespace {

// Runs the shipped game's first scene and compares the live reward objects with the values the
// content is meant to hold. The tests reach managers through their Instance() singletons and
// widgets through panel and node names, so renaming a node in the scene breaks them. Most steps
// act first and then let fixed-length frames pass, because panels, offers and timers change over
// several frames. The bonus helper looks its controller up on each call, which is what lets the
// restart test keep using it after the engine has been rebuilt.
class RewardsContentTest : public ShippedGameTest {
protected:
    // Rounds to the nearest whole frame: with a dt of 1/60, half a second gives 30.5, cut to 30.
    // Without the added 0.5, a quotient of 29.9999 would lose a frame.
    void Seconds(double s) { Frames(static_cast<int>(s / dt + 0.5)); }
    // The button below a panel whose scene-bound click calls `op`.
    engine::Button* Calling(const std::string& panel, const std::string& op) {
        // Matches on the bound operation and not on the node's name, so the lookup proves the
        // click is wired in the scene. The first match wins.
        for (auto* b : Panel(panel)->GetScriptsInChildren<engine::Button>(true))
            for (auto& c : b->onClick.persistent)
                if (c.op == op) return b;
        // Null means no button is bound to the operation; assert on the result before using it.
        return nullptr;
    }
    // The button must exist under UpgradesPanel and carry a ButtonOutlook, since both are
    // dereferenced directly.
    ButtonOutlook& Look(const std::string& button) { return *PanelButton("UpgradesPanel", button)->GetScript<ButtonOutlook>(); }
    std::string LevelText(const std::string& prefix) {
        // "Amount" becomes the node name AmountUpgradeLevelText.
        return FindDeep(*Panel("UpgradesPanel"), prefix + "UpgradeLevelText")->GetScript<engine::Text>()->text;
    }
    Bonus& B(int i) { return BonusController::Instance()->houses[0].bonuses[static_cast<size_t>(i)]; }
    // Strict comparisons let rectangles touch: one spanning x 0 to 10 does not overlap one that
    // starts at 10.
    static bool Overlap(const engine::Rect& a, const engine::Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }
    static engine::Rect RectOf(engine::Node& n) { return n.GetScript<engine::RectTransform>()->screenRect(); }
};

// Follows one purchase through the balance, the level, the stored value, the caption and the
// button's look.
TEST_F(RewardsContentTest, TheSideButtonOpensTheUpgradesWhichSellAndTheCloseButtonHidesThem) {
    LoadGame();
    ASSERT_TRUE(PanelShown("SideBoostButtonPanel")) << "the side buttons come with tap-to-start";
    engine::Button* open = Calling("SideBoostButtonPanel", "ShowPanel");
    engine::Button* close = Calling("UpgradesPanel", "HidePanel");
    ASSERT_TRUE(open && close);
    Click(*open);
    Seconds(0.5);
    ASSERT_TRUE(PanelShown("UpgradesPanel"));
    EXPECT_TRUE(UpgradeSystem::Instance()->isPanelOpened);
    MainData& data = *MainData::Instance();
    // The prices below rest on this opening balance: the first Amount upgrade takes 100 of the
    // 200, and the next one costs 220.
    ASSERT_EQ(data.money, 200);
    for (auto* b : {"AmountUpgradeButton", "MoveUpgradeButton", "EarningsUpgradeButton"}) EXPECT_EQ(Look(b).currentOutlookId, 0) << b;
    EXPECT_EQ(LevelText("Amount"), "LEVEL 1");

    Click(*PanelButton("UpgradesPanel", "AmountUpgradeButton"));
    Frames(2);
    EXPECT_EQ(data.money, 100);
    EXPECT_EQ(data.netUpgradeLevel, 1);
    // The level is in the store right after the sale, without a quit or a scene change.
    EXPECT_EQ(PrefsStore::GetInt("netUpgradeLevel", 0), 1);
    // Captions read one above the stored level, so level 1 shows as LEVEL 2.
    EXPECT_EQ(LevelText("Amount"), "LEVEL 2");
    EXPECT_EQ(Look("AmountUpgradeButton").currentOutlookId, 1) << "220 is too dear now";
    // The remaining 100 still buys this one, so a sale sets each look by that button's own price
    // and does not dim the whole panel.
    EXPECT_EQ(Look("MoveUpgradeButton").currentOutlookId, 0);

    Click(*close);
    Seconds(0.5);
    EXPECT_FALSE(PanelShown("UpgradesPanel"));
    EXPECT_FALSE(UpgradeSystem::Instance()->isPanelOpened);

    // Open again, then start: the side buttons and the panel go with tap-to-start.
    Click(*open);
    Seconds(0.5);
    TapToStart();
    Seconds(0.5);
    EXPECT_FALSE(PanelShown("SideBoostButtonPanel"));
    EXPECT_FALSE(PanelShown("UpgradesPanel"));
    EXPECT_FALSE(UpgradeSystem::Instance()->isPanelOpened);
}

TEST_F(RewardsContentTest, TheThreeLooksDifferInColourAndSpriteAndTheCapsAreTen) {
    LoadGame();
    for (auto* name : {"AmountUpgradeButton", "MoveUpgradeButton", "EarningsUpgradeButton"}) {
        SCOPED_TRACE(name);
        ButtonOutlook& o = Look(name);
        // Fatal on purpose, because the loops below index looks 0 to 2.
        ASSERT_EQ(o.outlooks.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(o.outlooks[i].sprite) << "look " << i;
            EXPECT_GE(o.outlooks[i].texts.size(), 2u);
            // Compares each look with the earlier ones only, which covers the pairs 1-0, 2-0 and
            // 2-1 once.
            for (int k = 0; k < i; ++k) {
                // Compares the sprite objects by address, so two looks sharing one sprite fail
                // here.
                EXPECT_NE(o.outlooks[i].sprite.get(), o.outlooks[k].sprite.get()) << i << " and " << k;
                EXPECT_NE(o.outlooks[i].color, o.outlooks[k].color) << i << " and " << k;
            }
        }
        EXPECT_TRUE(o.outlooks[0].isInteractable);
    }
    MainData& d = *MainData::Instance();
    EXPECT_EQ(d.maxNetUpgradeLevel, 10);
    EXPECT_EQ(d.maxSpeedUpgradeLevel, 10);
    EXPECT_EQ(d.maxEarningUpgradeLevel, 10);
    // The tap boost test below waits 0.7 s for the cue to go out; a longer duration here would
    // break that wait too.
    EXPECT_FLOAT_EQ(ClickBoost::Instance()->activateDuration, 0.5f);
}

TEST_F(RewardsContentTest, HouseZeroOffersThreeBonusesClearOfEveryHintAndChooserElement) {
    LoadGame();
    BonusController& bc = *BonusController::Instance();
    ASSERT_EQ(bc.houses.size(), 1u);
    // Guards the B(i) calls below, which index the list with 0 to 2.
    ASSERT_EQ(bc.houses[0].bonuses.size(), 3u);
    std::vector<std::string> keys;
    for (int i = 0; i < 3; ++i) {
        // The order in the scene must follow the enum: the bonus at index i has the type with
        // value i.
        EXPECT_EQ(B(i).bonusType, static_cast<BonusType>(i));
        EXPECT_FALSE(B(i).saveString.empty());
        EXPECT_FALSE(B(i).spaceCorePlacement.empty());
        EXPECT_TRUE(B(i).showAnimator && B(i).timeAnimator && B(i).timeText && B(i).button && B(i).circleSlider);
        for (auto& k : keys) EXPECT_NE(k, B(i).saveString);
        // Added after the comparison, so a key is never compared with itself.
        keys.push_back(B(i).saveString);
    }
    // Every offer and every timer on screen, one after the other.
    std::vector<std::pair<std::string, engine::Rect>> bonusRects;
    // Makes the offers due at once in place of their normal delays.
    for (int i = 0; i < 3; ++i) B(i).delayToShow = 0;
    Seconds(0.6);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(B(i).isShowing);
        // The rectangle is stored by value, so the offer's place stays on record after Activate
        // changes what is shown.
        bonusRects.emplace_back(B(i).button->node().Path(), RectOf(B(i).button->node()));
        EXPECT_GT(bonusRects.back().second.width, 10) << "offer " << i << " is on screen";
    }
    // 100 seconds outlast the waits that follow, so no timer runs out before it is measured.
    for (int i = 0; i < 3; ++i) B(i).Activate(100);
    Seconds(0.6);
    for (int i = 0; i < 3; ++i) {
        engine::Node& timer = B(i).timeAnimator->node();
        bonusRects.emplace_back(timer.Path(), RectOf(timer));
        EXPECT_GT(bonusRects.back().second.width, 10) << "timer " << i << " is on screen";
    }
    // Opens the panels together through UIManager, without playing the levels that would show
    // them, so one pass covers their elements.
    UIManager& ui = *UIManager::Instance();
    ui.ShowCutMinigamePanel();
    ui.ShowFingersMinigamePanel();
    ui.ShowPushMinigamePanel();
    ui.ShowMarriageChooserMinigamePanel();
    ui.ShowPregnancyChooserMinigamePanel();
    ui.SetPlayerStatsPanel(true, true, true);
    Seconds(0.6);
    int checked = 0;
    for (const char* panel : {"CutMinigamePanel", "FingersMinigamePanel", "PushMinigamePanel", "MarriageChooserMinigamePanel",
                              "PregnancyChooserMinigamePanel", "PlayerStatusPanel"}) {
        Panel(panel)->Walk([&](engine::Node& n) {
            // Returning skips this node alone; the walk still reaches its children, so what lies
            // inside a Content node is checked.
            if (!n.activeInHierarchy() || n.name() == "Content") return;
            auto* g = n.GetScript<engine::Graphic>();
            const bool drawn = g && g->enabled() && g->renderColor().a >= 0.05f;
            // A button counts even when nothing of it is drawn, because it can still take a tap
            // meant for a bonus.
            if (!drawn && !n.GetScript<engine::Button>()) return;
            const engine::Rect r = RectOf(n);
            if (r.width <= 0 || r.height <= 0) return;
            ++checked;
            // Six rectangles are tested here: three offers and three timers.
            for (auto& [path, br] : bonusRects) EXPECT_FALSE(Overlap(r, br)) << n.Path() << " meets " << path;
        });
    }
    // Without this count the test would pass when the panels failed to open and nothing was
    // compared.
    EXPECT_GT(checked, 20) << "the panels' elements were on screen";
}

TEST_F(RewardsContentTest, ABonusQuitWithTimeLeftIsActiveWithItsTimerOpenInTheFirstFrameAfterARestart) {
    LoadGame();
    // 75.5 has an exact float value, so the plain equality below holds.
    B(1).Activate(75.5f);
    ASSERT_EQ(B(1).activeTime, 75.5f);
    const std::string key = B(1).TimeKey();
    // Plays the end of one process and the start of the next. The quit lets the game write its
    // state, Commit stores it, and then the engine and the open store are dropped, so what is read
    // later must come from saveDir and not from memory.
    eng->DeliverQuit();
    engine::SettingsStore::Current().Commit();
    eng.reset();
    engine::SettingsStore::ResetCurrent();
    engine::SettingsStore::OpenCurrent(saveDir);
    eng = std::make_unique<engine::Engine>(engine::EngineSettings{.fixedFrameTime = dt});
    // The old scene went with the old engine, so the fixture's pointer has to be set again.
    scene = &eng->CreateScene("Test", 0);
    engine::SceneLoader::InstallProject();
    eng->LoadScene(0);
    // One frame only: the bonus must be restored on load, not some frames later.
    Frames(1);
    EXPECT_TRUE(B(1).isActive);
    EXPECT_FLOAT_EQ(B(1).activeTime, 75.5f - static_cast<float>(dt)) << "75.5 loaded, then the first frame's tick";
    EXPECT_TRUE(B(1).timeAnimator->GetBool("isOpen"));
    // Just under 75.5 s is one minute and 15 whole seconds.
    EXPECT_EQ(B(1).timeText->text, "01:15");
    // This bonus was not activated before the quit, so the restore must tell the bonuses apart.
    EXPECT_FALSE(B(0).isActive);
}

TEST_F(RewardsContentTest, TheTapBoostCueShowsWhileTapsComeDuringPlay) {
    LoadGame();
    ClickBoost& boost = *ClickBoost::Instance();
    ASSERT_TRUE(boost.activatedCue);
    EXPECT_FALSE(boost.activatedCue->activeSelf());
    TapToStart();
    ASSERT_TRUE(RunUntil([] { return MainData::Instance()->IsPlaying(); }));
    // As long as one boost lasts, so a boost set off by the start tap would be over before the tap
    // under test.
    Seconds(0.5);
    Press();
    Release();
    EXPECT_TRUE(boost.isActivated);
    EXPECT_TRUE(boost.activatedCue->activeInHierarchy());
    // 0.7 s is past the 0.5 s duration, with 0.2 s to spare.
    Seconds(0.7);
    EXPECT_FALSE(boost.isActivated);
    EXPECT_FALSE(boost.activatedCue->activeSelf());
}

TEST_F(RewardsContentTest, TheWheelsSlotsShowPicturesAndUnitsReadUprightAndTheWinPanelHidesTheWheel) {
    // Pictures to look at, with TAPSTORY_SCREENS_DIR and an offscreen GL context.
    const char* shots = std::getenv("TAPSTORY_SCREENS_DIR");
    std::string why;
    // Without the variable no GL context is started; the checks below run either way and only the
    // pictures are left out.
    const bool gl = shots && engine::Headless::Start(&why);
    auto shot = [&](const char* name) {
        if (!gl || !engine::RenderSystem::Current()->RenderFrame()) return;
        std::filesystem::create_directories(shots);
        engine::Screenshot::Save((std::filesystem::path(shots) / name).string());
    };
    eng->SetScreenSize(540, 960);
    LoadGame();
    RouletteGame& r = *RouletteGame::Instance();
    Panel("RouletteWheelPanel")->SetActive(true);
    r.ShowPanel();
    Frames(1);
    // The shipped slots: boost 30 s, auto tap 30 s, 1 free spin, money, boost 60 s, 2 free spins.
    const char* texts[] = {"30 sec", "30 sec", "x1 spin", "0 coins", "60 sec", "x2 spins"};
    for (int i = 0; i < 6; ++i) {
        RouletteFreeSlot& slot = *r.slots[static_cast<size_t>(i)];
        // A slot holds a text and a picture for several bonus types; the type picks the index that
        // applies to this slot.
        const int k = RouletteFreeSlot::IndexOf(r.bonuses[static_cast<size_t>(i)].type);
        EXPECT_EQ(slot.descriptionText[static_cast<size_t>(k)]->text, texts[i]) << "slot " << i;
        auto* picture = slot.bonusGOs[static_cast<size_t>(k)]->children()[0]->GetScript<engine::Image>();
        ASSERT_NE(picture, nullptr) << "slot " << i;
        EXPECT_TRUE(picture->sprite) << "slot " << i << " has a picture";
    }
    // Halfway through a turn every slot still reads the right way up.
    r.Spin();
    Frames(40);
    // The upright check means something only while the wheel is moving, so 40 frames must be fewer
    // than a spin takes.
    ASSERT_TRUE(r.isSpinning);
    shot("wheel-spinning.png");
    for (int i = 0; i < 6; ++i) {
        engine::Node& slot = r.slots[static_cast<size_t>(i)]->node();
        // For a unit quaternion w is the cosine of half the angle, so 1 means no turn, and abs
        // accepts -1 as the same rotation. The tolerance allows about 1.6 degrees.
        EXPECT_NEAR(std::abs(slot.transform.rotation().w), 1.0f, 1e-4f) << "slot " << i << " is turned on screen";
    }
    // A stop on the two free spins: the win panel says so, over an opaque backdrop from its first frame.
    r.rolledValue = 5;
    // One degree from the rest angle of slot 5, so the wheel stops there soon, with no full spin
    // to wait for.
    r.rotation = RouletteGame::RestAngle(5) + 1;
    for (int i = 0; i < 120 && r.isSpinning; ++i) Frames(1);
    ASSERT_FALSE(r.isSpinning);
    UIManager& ui = *UIManager::Instance();
    EXPECT_EQ(ui.rouletteWinPanel.rouletteRewardValueText->text, "x2");
    EXPECT_EQ(ui.rouletteWinPanel.rouletteRewardUnitText->text, "spins");
    EXPECT_TRUE(ui.rouletteWinPanel.rouletteWinRewardFreeSpin->node().activeSelf());
    // A single frame, because a fade-in would still show a low alpha now and be finished later.
    Frames(1);
    engine::Node* content = Panel("RouletteWinPanel")->Find("Content");
    EXPECT_EQ(content->GetScript<engine::CanvasGroup>()->alpha, 1.0f) << "the panel does not fade in over the wheel";
    EXPECT_EQ(content->Find("RouletteBG")->GetScript<engine::Image>()->color.a, 1.0f) << "the backdrop hides the wheel";
    shot("win-first-frame.png");
    Frames(150);
    shot("win-panel.png");
    if (gl) engine::Headless::Stop();
}

}  // namespace
