// What the player sees of the advert gateway in the shipped game: the test advert over the
// reward panel, and the "NO VIDEO AVAILABLE" notice with no provider. The pictures are kept in
// TAPSTORY_SCREENS_DIR when that is set.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/SceneLoader.h"
#include "engine/render/GlDevice.h"
#include "engine/ui/RectTransform.h"
#include "game/rewards/RouletteGame.h"
#include "game/services/ShowAds.h"
#include "game/services/TestAdProvider.h"
#include "game/services/TestAdvertPanel.h"
#include "game/ui/UIManager.h"
#include "support/ShippedScreenTest.h"

namespace {

// Every frame is drawn: the pictures are read from the last frame the game drew.
class AdvertScreensTest : public testing_support::ShippedScreenTest {
protected:
    AdvertScreensTest() : ShippedScreenTest(true) {}
    void SetUp() override {
        ShippedScreenTest::SetUp();
        if (IsSkipped()) return;
        engine::SceneLoader::InstallProject();
    }
    // Pixels of the last frame in the middle band that match pred.
    template <typename Pred>
    int Count(Pred pred) {
        std::vector<uint8_t> px;
        if (!engine::GlDevice::ReadPixels(nullptr, 0, 0, W, H, px)) return -1;
        int n = 0;
        for (int y = H / 4; y < 3 * H / 4; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t* p = &px[(static_cast<size_t>(y) * W + x) * 4];
                n += pred(p[0], p[1], p[2]);
            }
        return n;
    }
    // The advert's frame colour (#2b3a67) and the countdown's yellow.
    static bool Frame(uint8_t r, uint8_t g, uint8_t b) { return std::abs(r - 43) < 6 && std::abs(g - 58) < 6 && std::abs(b - 103) < 6; }
    static bool Yellow(uint8_t r, uint8_t g, uint8_t b) { return r > 200 && g > 170 && b < 120; }
    // Under the notice's dark pill.
    static bool Dark(uint8_t r, uint8_t g, uint8_t b) { return r < 70 && g < 70 && b < 70; }
};

TEST_F(AdvertScreensTest, TheTestAdvertCoversTheScreenWithItsCountdown) {
    ShowAds::SetProvider(std::make_shared<TestAdProvider>());
    eng->LoadScene(0);
    Frames(90);
    const int before = Count(Frame);
    ShowAds::Instance()->ShowRewardAd([] {}, "level_reward_x3");
    Frames(60);
    Keep("test-advert");
    EXPECT_GT(Count(Frame), before + 100000) << "the advert's frame";
    EXPECT_GT(Count(Yellow), 1000) << "the countdown";
    EXPECT_TRUE(ShowAds::IsShowingAdvert());
}

TEST_F(AdvertScreensTest, WithNoProviderTheNoticeShowsOverTheScreen) {
    eng->LoadScene(0);
    Frames(90);
    const int before = Count(Dark);
    ShowAds::Instance()->ShowRewardAd([] {}, "level_reward_x3");
    Frames(10);
    Keep("no-video-available");
    EXPECT_GT(Count(Dark), before + 15000);
    Frames(150);
    EXPECT_LT(Count(Dark), before + 2000) << "gone after two seconds";
}

// The doubled roulette prize end to end: the player presses take x2 on the win panel, watches
// the test advert to its end and gets the prize twice; closing early pays nothing.
TEST_F(AdvertScreensTest, TheDoubledRoulettePrizeIsPaidByWatchingTheTestAdvert) {
    ShowAds::SetProvider(std::make_shared<TestAdProvider>());
    eng->LoadScene(0);
    Frames(90);
    RouletteGame& rg = *RouletteGame::Instance();
    UIManager& ui = *UIManager::Instance();
    ASSERT_EQ(rg.bonuses[5].type, BonusType::FreeSpin);
    const int prize = rg.bonuses[5].effect;
    ASSERT_GT(prize, 0);
    auto spinTo = [&](int slot) {
        eng->FindNode("MainCanvas")->Find("UI/RouletteWheelPanel")->SetActive(true);
        rg.ShowPanel();
        rg.rolledValue = slot;
        rg.rotation = static_cast<float>(slot * 60 + 10 * 360);
        rg.isSpinning = true;
        ASSERT_TRUE(eng->RunUntil([&] { return !rg.isSpinning; }, 3000));
        Frames(60);  // the win panel is open and at rest
        ASSERT_TRUE(ui.rouletteWinPanel.rouletteTakeX2RewardButton->node().activeInHierarchy());
    };
    auto press = [&](engine::Script& s) {
        const engine::Rect r = s.node().GetScript<engine::RectTransform>()->screenRect();
        Tap({r.x + r.width / 2, r.y + r.height / 2});
    };

    spinTo(5);
    const int before = rg.freeSpin.freeSpins;
    press(*ui.rouletteWinPanel.rouletteTakeX2RewardButton);
    Frames(60);
    ASSERT_TRUE(ShowAds::IsShowingAdvert());
    Keep("roulette-x2-test-advert");
    EXPECT_EQ(rg.freeSpin.freeSpins, before) << "nothing before the advert ends";
    Frames(5 * 60);
    EXPECT_FALSE(ShowAds::IsShowingAdvert());
    EXPECT_EQ(rg.freeSpin.freeSpins, before + 2 * prize);
    EXPECT_FALSE(ui.rouletteWinPanel.currentAnimator->GetBool("IsShow")) << "the win panel closes";

    // Closed early: the panel stays open and nothing is paid.
    Frames(90);  // the provider is ready again a second after an advert
    spinTo(5);
    press(*ui.rouletteWinPanel.rouletteTakeX2RewardButton);
    Frames(60);
    ASSERT_TRUE(ShowAds::IsShowingAdvert());
    TestAdvertPanel* advert = eng->FindFirstOfType<TestAdvertPanel>();
    ASSERT_TRUE(advert && advert->closeButton);
    press(*advert->closeButton.get());
    Frames(10);
    EXPECT_FALSE(ShowAds::IsShowingAdvert());
    EXPECT_EQ(rg.freeSpin.freeSpins, before + 2 * prize);
    EXPECT_TRUE(ui.rouletteWinPanel.currentAnimator->GetBool("IsShow")) << "the win panel stays for take or take x2";
}

}  // namespace
