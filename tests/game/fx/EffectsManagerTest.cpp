// The reward effects: the earnings pop-up, the floating label, the single coin, the coin burst
// with its canvas switch, the UI particle burst, and effects whose templates are missing.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/CoroutineActions.h"
#include "game/data/Utility.h"
#include "game/fx/CoinEntity3D.h"
#include "game/fx/EarningItem.h"
#include "game/fx/EffectsManager.h"
#include "game/fx/EffectsScript.h"
#include "game/fx/IconParticleBurst.h"
#include "support/TestEngine.h"

using engine::Vec3;

namespace {

// Sets up a camera, a canvas and an effects manager whose templates are plain nodes owned by the
// fixture. The tests look for the clones: labels under the panel, coin bursts under the camera,
// the single coin among the scene's roots.
class EffectsManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng->SetScreenSize(540, 960);
        AddNode("CoroutineActions")->AddScript<CoroutineActions>();
        camNode = AddNode("Main Camera");
        camNode->SetTag("MainCamera");
        camNode->transform.SetPosition({0, 1, -5});
        cam = camNode->AddScript<engine::Camera>();
        canvasNode = AddNode("MainCanvas");
        canvas = canvasNode->AddScript<engine::Canvas>();
        panel = AddNode("Effects", canvasNode);
        panel->AddScript<engine::RectTransform>();

        // Templates: nodes outside the scene.
        popupTemplate = TextTemplate<EarningItem>("EarningPopup");
        labelTemplate = TextTemplate<EffectsScript>("MoneyLabel");
        coinTemplate = std::make_unique<engine::Node>("Coin");
        coinTemplate->AddScript<CoinEntity3D>();
        // These templates carry no scripts, so all motion seen on burst coins comes from the
        // effect itself.
        burstTemplate = std::make_unique<engine::Node>("CoinBurst");
        burstCoinTemplate = std::make_unique<engine::Node>("BurstCoin");
        shineTemplate = std::make_unique<engine::Node>("Shine");

        fx = AddNode("EffectsManager")->AddScript<EffectsManager>();
        // A Ref does not own its node; the unique_ptr members keep the templates alive for as long
        // as the manager may clone them.
        fx->earningTemplate = engine::Ref<engine::Node>(popupTemplate.get());
        fx->earningPanel = engine::Ref<engine::Node>(panel);
        fx->oldMoneyEffectTemplate = engine::Ref<engine::Node>(labelTemplate.get());
        fx->oldMoneyEffectTr = engine::Ref<engine::Node>(panel);
        fx->coinTemplate = engine::Ref<engine::Node>(coinTemplate.get());
        fx->shineTemplate = engine::Ref<engine::Node>(shineTemplate.get());
        fx->canvas = engine::Ref<engine::Canvas>(canvas);
        fx->m_coinEffect = engine::Ref<engine::Node>(burstTemplate.get());
        fx->m_coinModel = engine::Ref<engine::Node>(burstCoinTemplate.get());
        // Burst containers are parented to the camera, which is why the tests fetch them with
        // LastChild(camNode).
        fx->m_moneyHolderTr = engine::Ref<engine::Node>(camNode);
        // Both ends of the curve have the value 1, so the flight speed is not varied over time.
        fx->m_speedOfEffectFlyCurve = engine::AnimationCurve::Linear(0, 1, 1, 1);
        // An offset from the camera's position: with the camera at (0, 1, -5) the coins' goal is
        // (0.8, 2.5, -2).
        fx->m_worldMoneyIconPos = {0.8f, 1.5f, 3};
        Frames(1);
    }
    // A template whose root carries S with its text on a child.
    template <typename S>
    std::unique_ptr<engine::Node> TextTemplate(const std::string& name) {
        auto root = std::make_unique<engine::Node>(name);
        root->AddScript<engine::RectTransform>();
        auto* s = root->AddScript<S>();
        auto* text = root->AddChild(std::make_unique<engine::Node>("Amount"))->AddScript<engine::Text>();
        // Has to be decided at compile time, since the two script types name their text field
        // differently and the branch not taken would not compile.
        if constexpr (std::is_same_v<S, EarningItem>) s->earnText = engine::Ref<engine::Text>(text);
        else s->moneyText = engine::Ref<engine::Text>(text);
        return root;
    }
    // New children are appended, so right after a spawn this is the clone just made; null if there
    // are no children.
    engine::Node* LastChild(engine::Node* n) { return n->childCount() ? n->GetChild(n->childCount() - 1) : nullptr; }
    // Frames until ref dies; returns the game time of the frame it was gone in.
    float TimeOfDeath(const engine::Ref<engine::Node>& ref, float& before) {
        // On return, before holds the time just ahead of the frame in which the node died, so the
        // death lies between before and the returned time. The limit of 1000 frames keeps a node
        // that never dies from hanging the test. If ref is already dead, before is left untouched.
        for (int i = 0; i < 1000 && ref; ++i) {
            before = engine::Time::time();
            Frames(1);
        }
        return engine::Time::time();
    }
    // Expected texts go through the same formatter with fixed arguments, so the tests depend on
    // the manager's choice of arguments and not on the exact spelling.
    static std::string Short(double v) { return Utility::FormatK(v, "N0", 1000, 1000, false, true).value(); }

    engine::Node* camNode = nullptr;
    engine::Camera* cam = nullptr;
    engine::Node* canvasNode = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::Node* panel = nullptr;
    std::unique_ptr<engine::Node> popupTemplate, labelTemplate, coinTemplate, burstTemplate, burstCoinTemplate, shineTemplate;
    EffectsManager* fx = nullptr;
};

TEST_F(EffectsManagerTest, PopupShowsTheAmountWithoutSignAndIsGoneAfterExactlyOneSecond) {
    const Vec3 world{0.5f, 1, 2};
    // Taken with no frame between it and the creation, so it is the moment the popup's life
    // starts.
    const float t0 = engine::Time::time();
    fx->CreateEarningEffect(world, 1234);
    engine::Node* popup = LastChild(panel);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->GetScript<EarningItem>()->earnText->text, Short(1234));
    // The expected text comes from the formatter, so this separately makes sure that it does not
    // start with a sign.
    EXPECT_EQ(Short(1234).front(), '1');
    // The popup lives on an overlay canvas, where positions are screen points, so the world
    // position has to be projected first.
    const Vec3 screen = cam->WorldToScreenPoint(world);
    EXPECT_NEAR(popup->transform.position().x, screen.x, 1e-3f);
    EXPECT_NEAR(popup->transform.position().y, screen.y, 1e-3f);
    float before = 0;
    const float gone = TimeOfDeath(engine::Ref<engine::Node>(popup), before);
    // Together the two checks pin the death to the first frame at or past one second; the small
    // slack covers rounding in the summed frame times.
    EXPECT_LT(before, t0 + 1) << "still there in the last frame before 1 s";
    EXPECT_GE(gone + 1e-4f, t0 + 1);

    // The floating label: "+" and the short form, rising along world up, gone after existTime.
    fx->SpawnOldMoneyEffect({100, 200, 0}, 1234, 0.5f, 60);
    // The popup is gone by now (its memory may hold the label): tell them apart by their scripts.
    engine::Node* label = LastChild(panel);
    ASSERT_TRUE(label && label->GetScript<EffectsScript>() && !label->GetScript<EarningItem>());
    EXPECT_EQ(label->GetScript<EffectsScript>()->moneyText->text, "+" + Short(1234));
    EXPECT_EQ(label->transform.position(), Vec3(100, 200, 0));
    Frames(1);
    // A speed of 60 over one frame of 1/60 s lifts the label by 1, from 200 to 201.
    EXPECT_NEAR(label->transform.position().y, 201, 1e-3f);
    // One frame has already run since the spawn, so its length is taken off to get back to the
    // creation time.
    const float l0 = engine::Time::time() - engine::Time::deltaTime();
    const float labelGone = TimeOfDeath(engine::Ref<engine::Node>(label), before);
    EXPECT_NEAR(labelGone - l0, 0.5f, engine::Time::deltaTime() + 1e-4f);
}

TEST_F(EffectsManagerTest, SingleCoinFacesTheCameraOnlyAtCreationAndRises) {
    fx->Create3DCoinEffect({1, 0, 0}, 0.5f, 0.25f, 2, true);
    engine::Node* coin = nullptr;
    // The single coin has no parent, and its template is not in the scene, so the clone's name is
    // enough to find it among the roots.
    for (const auto& n : scene->roots())
        if (n->name() == "Coin(Clone)") coin = n.get();
    ASSERT_TRUE(coin);
    const Vec3 toCam = glm::normalize(camNode->transform.position() - Vec3(1, 0, 0));
    // Both vectors have length 1, so a dot product of 1 means that they point the same way.
    EXPECT_NEAR(glm::dot(coin->transform.forward(), toCam), 1, 1e-4f);
    EXPECT_EQ(coin->transform.localScale(), Vec3(0.5f));
    const auto rotation = coin->transform.rotation();
    // Moving the camera before the first frame would expose any turning to follow it.
    camNode->transform.SetPosition({5, 5, -5});
    Frames(1);
    EXPECT_EQ(coin->transform.rotation(), rotation) << "does not turn to follow the camera";
    EXPECT_NEAR(coin->transform.position().y, 2 * engine::Time::deltaTime(), 1e-4f);
    engine::Ref<engine::Node> ref(coin);
    // With the frame above this makes 17 frames, about 0.28 s, just past the lifetime of 0.25 s.
    Frames(16);
    EXPECT_FALSE(ref);
}

// The two ranges treat their upper end differently: {3, 5} gives 3, 4 or 5 coins, but only 3 or 4
// particles.
TEST_F(EffectsManagerTest, BurstAndParticleCountsStayInTheirRanges) {
    fx->m_moneyCount = {3, 5};
    fx->m_timeOfEffectFly = 0;
    std::set<int> coins;
    // Forty draws make it very unlikely that a possible count never turns up, so the sets can be
    // compared for equality.
    for (int i = 0; i < 40; ++i) {
        fx->SpawnMoneyEffect3D();
        // Counted before the frame runs. Older containers may still hang under the camera, but the
        // newest is last.
        coins.insert(LastChild(camNode)->childCount());
        Frames(1);
    }
    EXPECT_EQ(coins, (std::set<int>{3, 4, 5}));

    engine::Node* burstNode = AddNode("Burst", canvasNode);
    auto* ps = burstNode->AddScript<engine::ParticleSystem>();
    // With no play on awake and no emission over time, the particles counted below can only come
    // from PlayEffect.
    ps->playOnAwake = false;
    ps->rateOverTime = 0;
    ps->drawInCanvas = true;
    auto* burst = burstNode->AddScript<IconParticleBurst>();
    engine::Node* aspect = AddNode("Aspect");
    // The x of this node is the divisor a: with 2, the icon at (400, 900) becomes the target (200,
    // 450) checked at the end.
    aspect->transform.SetPosition({2, 0, 0});
    engine::Node* icon = AddNode("Icon");
    icon->transform.SetPosition({400, 900, 0});
    burst->aspectTr = engine::Ref<engine::Node>(aspect);
    burst->energyIconTr = engine::Ref<engine::Node>(icon);
    burst->particleCount = {3, 5};
    std::set<int> particles;
    for (int i = 0; i < 40; ++i) {
        // Particles of the previous round would otherwise be added to this round's count.
        ps->Clear();
        burst->PlayEffect();
        particles.insert(ps->particleCount());
    }
    EXPECT_EQ(particles, (std::set<int>{3, 4}));
    // After the scatter every particle heads for icon / a and gets there as it expires.
    Frames(30);
    std::vector<engine::Particle> live;
    ps->GetParticles(live);
    // Without live particles the loop below would check nothing and still pass.
    ASSERT_FALSE(live.empty());
    for (const auto& p : live) {
        // The scatter takes 24 frames, after which the lifetime is set to 12 s; 6 frames later 12
        // - 6/60 = 11.9 s should remain.
        EXPECT_NEAR(p.remainingLifetime, 12 - (30 - 24) * engine::Time::deltaTime(), 0.05f);
        // Extends the present velocity over the remaining life, which gives the end point without
        // running the 12 seconds.
        const Vec3 end = p.position + p.velocity * p.remainingLifetime;
        EXPECT_NEAR(end.x, 200, 1.0f);
        EXPECT_NEAR(end.y, 450, 1.0f);
    }
}

TEST_F(EffectsManagerTest, BurstScattersFliesToTheIconAndVanishesWhileTheCanvasIsInCameraMode) {
    // Equal ends fix the count at four, so the coins can be followed one by one.
    fx->m_moneyCount = {4, 4};
    fx->SpawnMoneyEffect3D();
    EXPECT_EQ(canvas->renderMode, engine::Canvas::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->worldCamera.get(), cam);
    // The canvas plane lies 6 in front of the camera and the container only 3, so the coins start
    // out nearer to the camera than the UI.
    EXPECT_EQ(canvas->planeDistance, 6);
    engine::Node* container = LastChild(camNode);
    ASSERT_TRUE(container);
    EXPECT_EQ(container->transform.localPosition(), Vec3(0, 0, 3));
    ASSERT_EQ(container->childCount(), 4);
    // References instead of pointers, because the coins are destroyed along with the container
    // while the loop is still looking at them.
    std::vector<engine::Ref<engine::Node>> coins;
    for (int i = 0; i < 4; ++i) coins.emplace_back(container->GetChild(i));
    const auto spin0 = coins[0]->transform.localRotation();
    Frames(1);
    EXPECT_NE(coins[0]->transform.localRotation(), spin0) << "the coins spin";

    engine::Ref<engine::Node> containerRef(container);
    bool sawAllDeactivatedWithContainer = false;
    int frames = 0;
    // Ends when the container dies; the limit of 2000 frames turns a burst that never finishes
    // into a failed check instead of a hang.
    for (; containerRef && frames < 2000; ++frames) {
        Frames(1);
        const Vec3 goal = camNode->transform.position() + fx->m_worldMoneyIconPos;
        // Starts false when the container died in this frame: by then the coins are gone and
        // skipped, and an empty pass must not count as "all deactivated".
        bool allOff = static_cast<bool>(containerRef);
        for (auto& c : coins) {
            if (!c) continue;
            if (c->activeSelf()) allOff = false;
            else {
                // A coin may be switched off only at the goal, within 0.02 of it, and after
                // shrinking to a scale of at most 0.02.
                EXPECT_LT(glm::distance(c->transform.position(), goal), 0.02f);
                EXPECT_LE(c->transform.localScale().x, 0.02f + 1e-6f);
            }
        }
        if (allOff && containerRef) sawAllDeactivatedWithContainer = true;
    }
    EXPECT_FALSE(containerRef) << "the container goes when every coin is done";
    EXPECT_TRUE(sawAllDeactivatedWithContainer) << "arrived coins are deactivated, not destroyed, until then";
    // At 60 frames a second the 2 s of scatter are 120 frames, so the flight has to add some more.
    EXPECT_GT(frames, 120) << "the scatter alone lasts 2 s";
    EXPECT_EQ(canvas->renderMode, engine::Canvas::RenderMode::ScreenSpaceOverlay);
}

// With no coins to wait for, the container must still live through the scatter, then go by itself
// and hand the canvas back to overlay mode.
TEST_F(EffectsManagerTest, ZeroCoinBurstEndsOnePassAfterTheScatter) {
    fx->m_moneyCount = {0, 0};
    fx->SpawnMoneyEffect3D();
    engine::Ref<engine::Node> container(LastChild(camNode));
    ASSERT_TRUE(container);
    EXPECT_EQ(container->childCount(), 0);
    float before = 0;
    const float start = engine::Time::time();
    const float gone = TimeOfDeath(container, before);
    // Two seconds of scatter, with three frames of slack for the steps around it.
    EXPECT_NEAR(gone - start, 2, 3 * engine::Time::deltaTime());
    EXPECT_EQ(canvas->renderMode, engine::Canvas::RenderMode::ScreenSpaceOverlay);
}

TEST_F(EffectsManagerTest, MissingTemplatesSkipTheEffectWithOneErrorNamingTheField) {
    // The check has to come before any side effect: the canvas keeps its overlay mode and no
    // container appears under the camera.
    fx->m_coinEffect.Reset();
    fx->SpawnMoneyEffect3D();
    EXPECT_EQ(log.Count("is not set"), 1) << log.Dump();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "EffectsManager on EffectsManager: m_coinEffect is not set")) << log.Dump();
    EXPECT_EQ(canvas->renderMode, engine::Canvas::RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(camNode->childCount(), 0);

    fx->earningTemplate.Reset();
    fx->CreateEarningEffect({0, 0, 0}, 5);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "earningTemplate is not set")) << log.Dump();
    // Nothing was spawned in the panel, not even an empty node.
    EXPECT_EQ(panel->childCount(), 0);
    fx->shineTemplate.Reset();
    fx->CreateShineEffect(panel, {0, 0, 0}, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "shineTemplate is not set")) << log.Dump();
}

}  // namespace
