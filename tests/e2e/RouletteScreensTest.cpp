// The shipped wheel drawn by the real renderer: after a spin to each slot, the slot drawn under
// the pointer is the one whose reward the win panel shows. Pictures of the wheel mid-spin, the
// win panel and the gift panel are kept in TAPSTORY_SCREENS_DIR when that is set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/app/Headless.h"
#include "engine/content/SceneLoader.h"
#include "engine/render/GlDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/rewards/RouletteFreeSlot.h"
#include "game/rewards/RouletteGame.h"
#include "game/rewards/TimeGiftPanel.h"
#include "game/ui/UIManager.h"
#include "support/ShippedScreenTest.h"

namespace {

class RouletteScreensTest : public testing_support::ShippedScreenTest {
protected:
    void SetUp() override {
        ShippedScreenTest::SetUp();
        if (IsSkipped()) return;
        engine::SceneLoader::InstallProject();
        eng->LoadScene(0);
        Frames(3);
    }
    engine::Node* Find(const std::string& name) { return eng->FindNode("MainCanvas")->Find("UI/" + name); }
};

TEST_F(RouletteScreensTest, TheSlotUnderThePointerIsTheOnePaid) {
    RouletteGame& rg = *RouletteGame::Instance();
    UIManager& ui = *UIManager::Instance();
    engine::Node* wheelPanel = Find("RouletteWheelPanel");
    ASSERT_TRUE(wheelPanel);
    wheelPanel->SetActive(true);
    rg.ShowPanel();
    Frames(1);
    auto* spinner = rg.spinnerTr->GetScript<engine::RectTransform>();
    auto* pointer = wheelPanel->Find("RoulettePointer")->GetScript<engine::RectTransform>();
    const engine::Rect wheel = spinner->screenRect();  // the bounds of the turned square
    const engine::Rect tip = pointer->screenRect();
    const float cx = wheel.x + wheel.width / 2, cy = wheel.y + wheel.height / 2;
    // Just under the pointer, inside the slot that rests at the top: 335 canvas units up.
    const float scale = static_cast<float>(W) / 1080.0f;
    const int sx = static_cast<int>(cx), sy = static_cast<int>(cy + 335 * scale);
    EXPECT_GT(tip.y, cy) << "the pointer is above the wheel's centre";
    for (int slot = 0; slot < 6; ++slot) {
        // A real spin to this slot, from its start angle.
        rg.rolledValue = slot;
        rg.rotation = static_cast<float>(slot * 60 + 10 * 360);
        rg.isSpinning = true;
        int frames = 0;
        while (rg.isSpinning && frames++ < 3000) {
            Frames(1);
            if (slot == 0 && frames == 90) Draw("roulette_wheel_mid_spin");
        }
        ASSERT_FALSE(rg.isSpinning);
        Frames(40);  // the win panel opens
        std::vector<uint8_t> withPanel = Draw(slot == 0 ? "roulette_win_panel" : "");
        // The panel shows the slot's caption: the amount ("x2", "30") and its unit apart.
        const std::string unit = ui.rouletteWinPanel.rouletteRewardUnitText->text;
        EXPECT_EQ(ui.rouletteWinPanel.rouletteRewardValueText->text + (unit.empty() ? "" : " " + unit),
                  rg.slots[slot]->descriptionText[RouletteFreeSlot::IndexOf(rg.bonuses[slot].type)]->text);
        // The wheel without the win panel over it.
        ui.rouletteWinPanel.current->SetActive(false);
        std::vector<uint8_t> px = Draw(slot == 0 ? "roulette_wheel_at_rest" : "");
        ui.rouletteWinPanel.current->SetActive(true);
        const engine::Color want = rg.slots[slot]->GetScript<engine::Image>()->color;
        const size_t i = (static_cast<size_t>(sy) * W + static_cast<size_t>(sx)) * 4;
        const int r = px[i], g = px[i + 1], b = px[i + 2];
        // The dim behind the wheel darkens nothing in front of it: the slot's own colour.
        EXPECT_NEAR(r, want.r * 255, 12) << "slot " << slot;
        EXPECT_NEAR(g, want.g * 255, 12) << "slot " << slot;
        EXPECT_NEAR(b, want.b * 255, 12) << "slot " << slot;
        // Take the reward so the next spin starts from a closed win panel.
        ui.rouletteWinPanel.SetPanelActive(false, true);
        Frames(5);
    }
}

TEST_F(RouletteScreensTest, TheGiftPanelShowsItsFiveGifts) {
    engine::Node* gifts = Find("GiftPanel");
    ASSERT_TRUE(gifts);
    TimeGiftPanel& g = *TimeGiftPanel::Instance();
    TimeGiftPanel::currentGiftId = 1;
    for (size_t i = 0; i < g.rewards.size(); ++i) g.rewards[i].Init(static_cast<int>(i));
    gifts->SetActive(true);
    Frames(2);
    Draw("gift_panel");
    EXPECT_EQ(g.rewards[0].state, TimeGiftState::Taken);
    EXPECT_TRUE(g.rewards[1].activeGO->activeInHierarchy());
    EXPECT_EQ(g.rewards[4].timer->text, "240 min");
}

}  // namespace
