// The market demo scene (project scene 1) played headless through injected pointer input: the
// walking extras, the shop panel's buttons, a tapped route on the waypoint graph, a swipe on
// the log line and the pooled props; and a picture of it, kept in TAPSTORY_SCREENS_DIR when set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/anim/Animator.h"
#include "engine/app/Headless.h"
#include "engine/content/SceneLoader.h"
#include "engine/render/GlDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/data/MainData.h"
#include "game/motion/MotionContentCheck.h"
#include "game/motion/PathFindingPoint.h"
#include "game/motion/WayGraphView.h"
#include "game/pool/PooledProps.h"
#include "game/shop/Mercant.h"
#include "game/shop/MercantMover.h"
#include "game/shop/MercantSpawner.h"
#include "support/LevelPlayTest.h"

namespace {

constexpr int W = 540, H = 960;

class MarketSceneTest : public testing_support::LevelPlayTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }
    void SetUp() override {
        LevelPlayTest::SetUp();
        eng->SetScreenSize(W, H);
        engine::SceneLoader::InstallProject();
        eng->LoadScene(1);
        Frames(2);
    }
    engine::Node* N(const std::string& path) const {
        const auto slash = path.find('/');
        engine::Node* root = eng->FindNode(path.substr(0, slash));
        return slash == std::string::npos ? root : root->Find(path.substr(slash + 1));
    }
    void Press(const std::string& button) { Click(*N("MainCanvas/UI/DemoPanel/Buttons/" + button)->GetScript<engine::Button>()); }
    std::string Text(const std::string& path) const { return N(path)->GetScript<engine::Text>()->text; }
    engine::Vec2 OnScreen(engine::Node* n) const {
        engine::Vec3 s = engine::Camera::main()->WorldToScreenPoint(n->transform.position());
        return {s.x, s.y};
    }
    static std::string State(const Mercant* m) { return m->ModelAnimator->GetCurrentStateName(); }
};

TEST_F(MarketSceneTest, TheShippedScenesPassTheMotionCheck) { EXPECT_EQ(MotionContentCheck::CheckProject(), std::vector<std::string>{}); }

TEST_F(MarketSceneTest, TheShopRunsFromItsPanel) {
    auto& merchants = MercantSpawner::Instance()->mercants;
    ASSERT_EQ(merchants.size(), 3u);
    const engine::Vec3 gate = N("Shop/Spawner")->transform.position();
    for (auto& m : merchants) EXPECT_EQ(m->node().transform.position(), gate);
    EXPECT_EQ(Text("MainCanvas/UI/DemoPanel/Status"), "Merchant 1 of 3");

    Press("NextButton");
    EXPECT_EQ(MercantMover::Instance()->SelectedMercantId(), 1);
    Frames(1);
    EXPECT_EQ(Text("MainCanvas/UI/DemoPanel/Status"), "Merchant 2 of 3");

    Press("MoveInButton");
    Mercant* m = merchants[1].get();
    EXPECT_EQ(State(m), "Walk");
    EXPECT_EQ(MainData::Instance()->gameState, MainData::GameState::HoldInput);
    const engine::Vec3 counter = N("Market/Plaza/Counter")->transform.position();
    ASSERT_TRUE(RunUntil([&] { return engine::math::Distance(m->node().transform.position(), counter) < 1e-3f; }, 60 * 12));
    Frames(2);
    EXPECT_EQ(State(m), "Idle");
    EXPECT_EQ(MainData::Instance()->gameState, MainData::GameState::PlayingGame);  // the input is back

    Press("TradeButton");
    EXPECT_EQ(State(m), "Exchange");
    EXPECT_EQ(N("Shop/Player/Model")->GetScript<engine::Animator>()->GetCurrentStateName(), "Exchange");
    Press("MoveOutButton");
    EXPECT_EQ(State(m), "TakeSelf");
    EXPECT_EQ(N("Shop/Player/Model")->GetScript<engine::Animator>()->GetCurrentStateName(), "TakeSelf");
}

// A merchant at the counter earns at the hand-over of the exchange (its clip's event): the
// earnings pop-up shows the pay over its head, without a sign, for a second, and the balance
// rises by it; the trade button also sends a few sparks to the money icon.
TEST_F(MarketSceneTest, ATradePaysTheMerchantWithAPopUpOverItAndSparksToTheMoneyIcon) {
    Press("MoveInButton");
    Mercant* m = MercantSpawner::Instance()->mercants[0].get();
    const engine::Vec3 counter = N("Market/Plaza/Counter")->transform.position();
    ASSERT_TRUE(RunUntil([&] { return engine::math::Distance(m->node().transform.position(), counter) < 1e-3f; }, 60 * 12));
    Frames(2);
    MainData* data = MainData::Instance();
    const double before = data->money, pay = data->GetEarningsValue();
    engine::Node* popups = N("EffectsManager/Earnings");
    ASSERT_EQ(popups->childCount(), 0);

    Press("TradeButton");
    const int sparks = N("MainCanvas/UI/TradeSparks")->GetScript<engine::ParticleSystem>()->particleCount();
    EXPECT_GE(sparks, 6);
    EXPECT_LE(sparks, 9);
    Frames(30);  // half the exchange: nothing paid yet
    EXPECT_EQ(data->money, before);
    EXPECT_EQ(popups->childCount(), 0);
    ASSERT_TRUE(RunUntil([&] { return popups->childCount() > 0; }, 60));
    EXPECT_EQ(data->money, before + pay);
    EXPECT_EQ(popups->childCount(), 1);
    engine::Node* popup = popups->children()[0].get();
    EXPECT_EQ(popup->Find("Amount")->GetScript<engine::Text>()->text, std::to_string(static_cast<int>(pay)));
    // Over the merchant: its screen point, above its feet.
    const engine::Vec2 feet = OnScreen(&m->ModelAnimator->node());
    EXPECT_NEAR(popup->transform.position().x, feet.x, 40);
    EXPECT_GT(popup->transform.position().y, feet.y);
    Frames(61);
    EXPECT_EQ(popups->childCount(), 0);
    EXPECT_EQ(data->money, before + pay);  // one hand-over, one pay
    // The market is its own level: no catalogue is missed, no clip event goes unanswered.
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(MarketSceneTest, ExtrasWalkTheStreetsAndPropsComeBackFromThePool) {
    engine::Node* extra = N("Extras/Extra1");
    const engine::Vec3 before = extra->transform.position();
    Frames(60);
    EXPECT_GT(engine::math::Distance(before, extra->transform.position()), 1.0f);
    EXPECT_EQ(State(extra->GetScript<Mercant>()), "Walk");

    Frames(60 * 5);
    auto* props = N("Props")->GetScript<PooledProps>();
    EXPECT_EQ(props->made, 2);  // the two out at the start: every swap gives one back and takes it again
    EXPECT_GE(props->reused, 2);
    EXPECT_EQ(Text("MainCanvas/UI/TopBar/PropsLine"), "Crates come and go on the stalls") << "the pool's counts are the inspector's";
}

TEST_F(MarketSceneTest, TwoTappedPointsLightTheirRouteAndASwipeIsLogged) {
    auto* view = N("WayPoints")->GetScript<WayGraphView>();
    Tap(OnScreen(N("WayPoints/Points/WP0")));
    ASSERT_TRUE(view->start());
    EXPECT_EQ(view->start()->node().name(), "WP0");
    Tap(OnScreen(N("WayPoints/Points/WP7")));
    std::vector<std::string> route;
    for (auto& p : view->route()) route.push_back(p->node().name());
    ASSERT_EQ(route.size(), 4u);  // three hops: WP0-WP1-WP4-WP7 or WP0-WP3-WP6/WP4-WP7
    EXPECT_EQ(route.front(), "WP0");
    EXPECT_EQ(route.back(), "WP7");

    engine::Input::InjectPointerDown({400, 600});
    Frames(1);
    engine::Input::InjectPointerMove({250, 610});
    Frames(1);
    engine::Input::InjectPointerUp({100, 620});
    Frames(1);
    EXPECT_EQ(Text("MainCanvas/UI/TopBar/SwipeLine"), "Swipe Left (-300, 20)");
}

TEST_F(MarketSceneTest, APicture) {
    std::string why;
    if (!engine::Headless::Start(&why)) GTEST_SKIP() << "no offscreen GL context: " << why;
    Press("MoveInButton");
    Frames(60 * 3);
    Tap(OnScreen(N("WayPoints/Points/WP0")));
    Tap(OnScreen(N("WayPoints/Points/WP7")));
    EXPECT_TRUE(engine::RenderSystem::Current()->RenderFrame());
    std::vector<uint8_t> px;
    EXPECT_TRUE(engine::GlDevice::ReadPixels(nullptr, 0, 0, W, H, px));
    // Not the clear colour alone: the square, the figures and the panel are drawn.
    size_t sky = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4)
        if (px[i] == 143 && px[i + 1] == 201 && px[i + 2] == 237) ++sky;
    EXPECT_LT(sky, px.size() / 4 / 2);
    const char* dir = std::getenv("TAPSTORY_SCREENS_DIR");
    if (dir) {
        std::filesystem::create_directories(dir);
        engine::Screenshot::Save((std::filesystem::path(dir) / "market.png").string());
    }
    // The trade at the counter: the pay over the merchant, the sparks on their way to the coins.
    Mercant* m = MercantSpawner::Instance()->mercants[0].get();
    const engine::Vec3 counter = N("Market/Plaza/Counter")->transform.position();
    ASSERT_TRUE(RunUntil([&] { return engine::math::Distance(m->node().transform.position(), counter) < 1e-3f; }, 60 * 12));
    Press("TradeButton");
    ASSERT_TRUE(RunUntil([&] { return N("EffectsManager/Earnings")->childCount() > 0; }, 60));
    Frames(20);
    EXPECT_TRUE(engine::RenderSystem::Current()->RenderFrame());
    if (dir) engine::Screenshot::Save((std::filesystem::path(dir) / "market-trade.png").string());
    engine::Headless::Stop();
}

}  // namespace
