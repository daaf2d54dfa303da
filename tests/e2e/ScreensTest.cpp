// Screenshots of the shipped game at each of its screens, drawn by the real renderer while the
// bot plays: tap to start, each mini-game's hint, both questions, the reward and the lose panel.
// A screen "shows its panel" when drawing the panel changes the picture inside its rectangle:
// each capture is drawn twice, with the panel's widgets and without them, and compared.
// The pictures are kept in TAPSTORY_SCREENS_DIR when that is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/app/Headless.h"
#include "engine/content/SceneLoader.h"
#include "engine/platform/audio/Audio.h"
#include "engine/platform/store/SettingsStore.h"
#include "engine/render/GlDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/data/CacheUtil.h"
#include "game/data/MainData.h"
#include "game/rewards/BonusController.h"
#include "game/ui/ButtonOutlook.h"
#include "support/PanelState.h"
#include "support/ShippedScreenTest.h"

namespace {

class ScreensTest : public testing_support::ShippedScreenTest {
protected:
    AutoPlayer* StartGame(AutoPlayer::Answer answer, int levels) {
        engine::SceneLoader::InstallProject();
        eng->LoadScene(0);
        scene = eng->activeScene();
        AutoPlayer* bot = AutoPlayer::Start({.levels = levels, .answer = answer});
        bot->output = [](const std::string&) {};
        return bot;
    }

    engine::Node* Panel(const std::string& name) const { return testing_support::MainPanel(*eng, name); }
    // Shown and its opening animation played out.
    bool AtRest(const std::string& name) const { return testing_support::PanelAtRest(Panel(name)); }

    // Pixels inside the panel's visible widgets' rectangles that differ between the frame drawn with
    // and without the panel's graphics, as a share of those rectangles' area.
    double PanelShare(const std::string& name) {
        engine::Node* p = Panel(name);
        std::vector<engine::Graphic*> graphics;
        p->Walk([&](engine::Node& n) {
            for (auto* g : n.GetScripts<engine::Graphic>())
                if (g->enabled() && n.activeInHierarchy()) graphics.push_back(g);
        });
        std::vector<uint8_t> with = Draw(name);
        for (auto* g : graphics) g->SetEnabled(false);
        std::vector<uint8_t> without = Draw();
        for (auto* g : graphics) g->SetEnabled(true);

        std::vector<bool> inside(static_cast<size_t>(W) * H, false);
        for (auto* g : graphics) {
            auto* rt = g->node().GetScript<engine::RectTransform>();
            if (!rt || g->renderColor().a < 0.05f) continue;  // invisible hit areas draw nothing
            engine::Rect r = rt->screenRect();
            for (int y = std::max(0, int(r.y)); y < std::min(H, int(r.y + r.height)); ++y)
                for (int x = std::max(0, int(r.x)); x < std::min(W, int(r.x + r.width)); ++x) inside[static_cast<size_t>(y) * W + x] = true;
        }
        size_t area = 0, changed = 0;
        for (size_t i = 0; i < inside.size(); ++i) {
            if (!inside[i]) continue;
            ++area;
            int d = 0;
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(with[i * 4 + c]) - int(without[i * 4 + c])));
            if (d > 24) ++changed;
        }
        return area ? static_cast<double>(changed) / static_cast<double>(area) : 0;
    }

    // Plays until every listed panel has been seen at rest (each captured once), or the bot is done.
    std::map<std::string, double> Capture(AutoPlayer* bot, const std::vector<std::string>& panels) {
        std::map<std::string, double> seen;
        eng->RunUntil(
            [&] {
                for (auto& name : panels)
                    if (!seen.count(name) && AtRest(name)) seen[name] = PanelShare(name);
                return seen.size() == panels.size() || bot->done() || bot->failed();
            },
            60 * 60 * 3);
        EXPECT_FALSE(bot->failed()) << bot->failure();
        return seen;
    }
};

TEST_F(ScreensTest, EachScreenOfTwoHappyLevelsShowsItsPanel) {
    AutoPlayer* bot = StartGame(AutoPlayer::Answer::Right, 2);
    // Level 1: cut, fingers, marriage question; the side buttons and the upgrades the bot buys
    // after its reward; level 2: push, tongue, pregnancy question.
    const std::vector<std::string> panels = {
        "TapToStartPanel",      "CutMinigamePanel", "FingersMinigamePanel", "MarriageChooserMinigamePanel", "LevelRewardPanel",
        "SideBoostButtonPanel", "UpgradesPanel",    "PushMinigamePanel",    "PregnancyChooserMinigamePanel"};
    auto seen = Capture(bot, panels);
    for (auto& name : panels) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(seen.count(name)) << "never shown at rest";
        EXPECT_GT(seen[name], 0.05) << "the panel is hardly visible in its own rectangles";
    }
}

TEST_F(ScreensTest, AWrongAnswerShowsTheLosePanel) {
    AutoPlayer* bot = StartGame(AutoPlayer::Answer::Wrong, 1);
    auto seen = Capture(bot, {"LevelLosePanel"});
    ASSERT_TRUE(seen.count("LevelLosePanel"));
    EXPECT_GT(seen["LevelLosePanel"], 0.05);
    EXPECT_EQ(MainData::Instance()->money, 200) << "a lost level pays nothing";
}

// The upgrades panel with its three looks at once (maxed, affordable, too dear) over the start
// screen, with two bonus offers up and the third bonus's timer running.
TEST_F(ScreensTest, TheUpgradesPanelShowsItsThreeLooksBesideTheBonusOffers) {
    CacheUtil::Set("money", 150.0);
    CacheUtil::Set("netUpgradeLevel", 9);
    CacheUtil::Set("earningUpgradeLevel", 1);
    engine::SceneLoader::InstallProject();
    eng->LoadScene(0);
    scene = eng->activeScene();
    eng->RunFrames(30);
    engine::Node* up = Panel("SideBoostButtonPanel")->Find("Content/GeneralUpButton");
    ASSERT_NE(up, nullptr);
    Tap(up->GetScript<engine::RectTransform>()->screenRect().center());
    auto& bonuses = BonusController::Instance()->houses[0].bonuses;
    bonuses[0].delayToShow = bonuses[1].delayToShow = 0;
    bonuses[2].Activate(75);
    eng->RunFrames(40);
    ASSERT_TRUE(AtRest("UpgradesPanel"));
    std::vector<int> looks;
    for (auto* o : Panel("UpgradesPanel")->GetScriptsInChildren<ButtonOutlook>()) looks.push_back(o->currentOutlookId);
    EXPECT_EQ(looks, (std::vector<int>{2, 0, 1})) << "maxed, affordable, too dear";
    EXPECT_GT(PanelShare("UpgradesPanel"), 0.05);
    EXPECT_GT(PanelShare("SideBoostButtonPanel"), 0.05);
}

// The settings strip open over the first level: vibration above, sound below; the sound switch
// mutes the game and is stored, and shows the button that turns it back.
TEST_F(ScreensTest, TheSettingsStripSwitchesTheSoundOffAndOn) {
    engine::SceneLoader::InstallProject();
    eng->LoadScene(0);
    scene = eng->activeScene();
    eng->RunFrames(30);
    engine::Node* area = Panel("PlayerStatusPanel")->Find("Content/SettingsArea");
    ASSERT_NE(area, nullptr);
    auto centre = [&](const std::string& path) {
        engine::Node* n = area->Find(path);
        EXPECT_NE(n, nullptr) << path;
        return n ? n->GetScript<engine::RectTransform>()->screenRect().center() : engine::Vec2{};
    };
    auto shown = [&](const std::string& path) { return area->Find(path)->activeInHierarchy(); };
    const std::string sound = "SettingsAnimation/SoundParent/";
    Tap({W / 2.0f, H / 2.0f});  // start: the status bar shows while a level plays
    eng->RunFrames(120);
    Tap(centre("SettingsButton"));
    eng->RunFrames(40);
    EXPECT_TRUE(shown(sound + "SoundOffButton"));
    EXPECT_FALSE(shown(sound + "SoundOnButton"));
    EXPECT_GT(PanelShare("PlayerStatusPanel"), 0.05);

    Tap(centre(sound + "SoundOffButton"));
    EXPECT_FALSE(MainData::Instance()->isSound);
    EXPECT_TRUE(engine::Audio::Muted());
    EXPECT_TRUE(shown(sound + "SoundOnButton"));
    EXPECT_FALSE(shown(sound + "SoundOffButton"));
    EXPECT_TRUE(shown("SettingsAnimation/VibrationParent/VibrationOffButton")) << "vibration stays as it was";
    engine::SettingsStore::Current().Commit();
    EXPECT_EQ(engine::SettingsStore::Current().GetInt("isSound", -1), 0);
    if (!keepDir.empty()) {
        engine::GlDevice::SetSuspended(false);
        engine::RenderSystem::Current()->RenderFrame();
        engine::Screenshot::Save((std::filesystem::path(keepDir) / "SettingsStripSoundOff.png").string());
        engine::GlDevice::SetSuspended(true);
    }

    Tap(centre(sound + "SoundOnButton"));
    EXPECT_TRUE(MainData::Instance()->isSound);
    EXPECT_FALSE(engine::Audio::Muted());
    EXPECT_TRUE(shown(sound + "SoundOffButton"));
}

}  // namespace
