/*
 * Checks the shop's characters: the clips a merchant and the player play, which merchant is shown,
 * how three are spawned, selected and walked to the counter, and an extra that walks in laps.
 * ShopTest sets up the service scripts and a set of clips with chosen lengths, and MakeMercant
 * wires a merchant to them by hand. MoverTest builds on that with a mover, a spawner holding three
 * such merchants and an active location with an entry path. Most timing tests step a number of
 * frames, taking 60 as one second, and then read the animator's state name or a node's position.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Random.h"
#include "game/core/CoroutineActions.h"
#include "game/data/MainData.h"
#include "game/flow/Level.h"
#include "game/flow/LevelLocation.h"
#include "game/flow/LevelLocationManager.h"
#include "game/motion/IndependedMoveSystem.h"
#include "game/motion/RepeatMoveScript.h"
#include "game/shop/Mercant.h"
#include "game/shop/MercantDummy.h"
#include "game/shop/MercantMover.h"
#include "game/shop/MercantSpawner.h"
#include "game/shop/Player.h"
#include "support/TestEngine.h"

namespace {

using engine::Vec3;
using GameState = MainData::GameState;

// Clips and a controller with one state per clip, owned by the fixture.
struct ClipSet {
    // The controller's states keep raw pointers to these clips; holding each clip by unique_ptr
    // keeps its address fixed while the vector grows.
    std::vector<std::unique_ptr<engine::AnimationClip>> clips;
    std::unique_ptr<engine::AnimatorController> controller = std::make_unique<engine::AnimatorController>();
    // The state takes the clip's name, so a test can compare a state name directly with the name
    // of the clip it expects.
    engine::AnimationClip* Add(const std::string& name, float length) {
        auto c = std::make_unique<engine::AnimationClip>();
        c->SetName(name);
        c->length = length;
        engine::AnimatorState s;
        s.name = name;
        s.clip = c.get();
        controller->states.push_back(s);
        clips.push_back(std::move(c));
        return clips.back().get();
    }
};

// Base for all the tests here. The clip map holds the same pointers as the controller's states, so
// a clip assigned to a merchant or player matches a state its animator can play.
class ShopTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AddNode("Actions")->AddScript<CoroutineActions>();
        data = AddNode("MainData")->AddScript<MainData>();
        moves = AddNode("Moves")->AddScript<IndependedMoveSystem>();
        // Trade, Exchange, Take, Happy and Sad each have a length of their own, so a duration read
        // from the wrong one of them shows up. The first entry spells out std::pair to fix the
        // type for the rest.
        for (auto [name, len] : {std::pair{"Idle", 1.0f},
                                 {"Walk", 1.0f},
                                 {"Trade", 0.5f},
                                 {"Exchange", 2.0f},
                                 {"Take", 3.0f},
                                 {"TakeSelf", 1.0f},
                                 {"Happy", 1.5f},
                                 {"Sad", 1.2f},
                                 {"SadWalk", 1.0f}})
            clip[name] = clips.Add(name, len);
    }
    // A merchant: a model with an animator, two bodies, groups of two and one nodes.
    Mercant* MakeMercant(engine::Node* root) {
        // Both animator fields point to the one animator on the model node. The bodies hang under
        // the model and the group members under the root, so switching the model off leaves the
        // group members' own active flags alone.
        auto* m = root->AddScript<Mercant>();
        engine::Node* model = AddNode("Model", root);
        auto* anim = model->AddScript<engine::Animator>();
        anim->controller = clips.controller.get();
        anim->Rebind();
        m->ModelAnimator = anim;
        m->animator = anim;
        m->tradeAnimation = clip["Trade"];
        m->walkAnimation = clip["Walk"];
        m->idleAnimation = clip["Idle"];
        m->exchangeAnimation = clip["Exchange"];
        m->takeAnimation = clip["Take"];
        m->takeSelfAnimation = clip["TakeSelf"];
        m->happyAnimation = clip["Happy"];
        m->sadAnimation = clip["Sad"];
        m->sadWalkAnimation = clip["SadWalk"];
        for (const char* b : {"BodyA", "BodyB"}) m->models.push_back(AddNode(b, model));
        m->mercantGropus.resize(2);
        // Group 0 has two members, so a random pick can be seen to vary; group 1 has one, so its
        // result is known in advance.
        for (const char* n : {"Baker", "Smith"}) m->mercantGropus[0].mercants.push_back(AddNode(n, root));
        m->mercantGropus[1].mercants.push_back(AddNode("Sailor", root));
        return m;
    }
    std::string State(const Mercant* m) const { return m->ModelAnimator->GetCurrentStateName(); }

    MainData* data = nullptr;
    IndependedMoveSystem* moves = nullptr;
    ClipSet clips;
    std::map<std::string, engine::AnimationClip*> clip;
};

TEST_F(ShopTest, DurationsComeFromTheClips) {
    Mercant* m = MakeMercant(AddNode("M"));
    EXPECT_FLOAT_EQ(m->ExchangeTime(), 2);
    EXPECT_FLOAT_EQ(m->TakeTime(), 3);
    EXPECT_FLOAT_EQ(m->DropTime(), 1);
    EXPECT_FLOAT_EQ(m->TakeOutTime(), 0.66f);
    EXPECT_FLOAT_EQ(m->TakeInTime(), 1.25f);
    EXPECT_FLOAT_EQ(m->TakeHideTime(), 1.5f);
    EXPECT_FLOAT_EQ(m->HappyTime(), 1.5f);
    EXPECT_FLOAT_EQ(m->SadTime(), 1.2f);
    // A missing clip counts as a duration of 0.
    m->takeAnimation = nullptr;
    EXPECT_FLOAT_EQ(m->TakeTime(), 0);
}

TEST_F(ShopTest, PlayOperationsAndTheIdleThatFollows) {
    Mercant* m = MakeMercant(AddNode("M"));
    m->PlayWalk();
    EXPECT_EQ(State(m), "Walk");
    m->PlayExchange();
    EXPECT_EQ(State(m), "Exchange");
    Frames(60);  // 1 s: still exchanging
    EXPECT_EQ(State(m), "Exchange");
    // 122 frames in all, just over the 2 s of the exchange clip, so the merchant has fallen back
    // to idle without being told to.
    Frames(62);
    EXPECT_EQ(State(m), "Idle");
    // Sad is blended in: one frame later the animator is still in transition and Sad is the next
    // state, which is why the test does not use State() here.
    m->PlaySad();
    Frames(1);
    EXPECT_TRUE(m->ModelAnimator->IsInTransition());
    EXPECT_EQ(m->ModelAnimator->GetNextAnimatorStateInfo().name, "Sad");

    // Inactive model: PlayWalk does nothing, the others still play.
    m->PlayIdle();
    m->ModelAnimator->node().SetActive(false);
    m->PlayWalk();
    EXPECT_EQ(State(m), "Idle");
    m->PlayTake();
    EXPECT_EQ(State(m), "Take");

    m->walkAnimation = nullptr;  // no clip: nothing
    // With the model active again, the missing clip is the only thing left that can stop PlayWalk.
    m->ModelAnimator->node().SetActive(true);
    m->PlayIdle();
    m->PlayWalk();
    EXPECT_EQ(State(m), "Idle");
}

TEST_F(ShopTest, SetMercantShowsOneOfTheGroupAndRandomizeModelOneBody) {
    Mercant* m = MakeMercant(AddNode("M"));
    auto shown = [&] {
        std::vector<std::string> out;
        for (auto& g : m->mercantGropus)
            for (auto& n : g.mercants)
                if (n->activeSelf()) out.push_back(n->name());
        return out;
    };
    std::set<std::string> seen;
    // Thirty draws make it very unlikely that one of the two names never comes up: about 2 in a
    // billion if both are equally likely.
    for (int i = 0; i < 30; ++i) {
        m->SetMercant(0);
        ASSERT_EQ(shown().size(), 1u);
        seen.insert(shown()[0]);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Baker", "Smith"}));
    m->SetMercant(1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Sailor"}));
    // A group that does not exist logs an error and still hides the merchant shown before, so
    // Sailor does not stay visible.
    m->SetMercant(7);
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no merchant group 7"));

    m->RandomizeModel();
    // With two bodies, differing flags mean that exactly one is shown.
    EXPECT_NE(m->models[0]->activeSelf(), m->models[1]->activeSelf());
}

TEST_F(ShopTest, ThreeMerchantsSpawnAtTheSpawnersOriginOnlyWithALevel) {
    engine::Node* tmpl = new engine::Node("Merchant");
    // The template belongs to no scene, so the test owns it and frees it at the end.
    std::unique_ptr<engine::Node> owner(tmpl);
    {
        // A template: the same tree, sceneless.
        auto* m = tmpl->AddScript<Mercant>();
        m->mercantGropus.resize(2);
        m->mercantGropus[0].mercants.push_back(tmpl->CreateChild("Baker"));
        m->mercantGropus[1].mercants.push_back(tmpl->CreateChild("Sailor"));
    }
    engine::Node* spawnerNode = AddNode("Spawner");
    spawnerNode->transform.SetPosition({5, 0, 2});
    auto* spawner = spawnerNode->AddScript<MercantSpawner>();
    spawner->mercantTemplate = tmpl;

    // Level::Instance has not been set by this test yet, so the call must log an error and leave
    // the list empty.
    spawner->SpawnMercants();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cant spawn mercants when level isn't created"));
    EXPECT_TRUE(spawner->mercants.empty());

    auto* locations = AddNode("Locations")->AddScript<LevelLocationManager>();
    for (const char* n : {"Street", "Harbour"}) locations->locationData.push_back({{0, 0}, AddNode(n)->AddScript<LevelLocation>()});
    // Hiding Street leaves Harbour, index 1, as the first location shown. That index picks
    // merchant group 1, whose only member is Sailor.
    locations->locationData[0].locationToShow->node().SetActive(false);
    Level::Instance = AddNode("Level")->AddScript<Level>();
    MercantSpawner::isDebug = true;
    spawner->SpawnMercants();
    ASSERT_EQ(spawner->mercants.size(), 3u);
    for (auto& m : spawner->mercants) {
        EXPECT_EQ(m->node().parent(), spawnerNode);
        // A zero local position under the spawner's node puts the merchants at 5, 0, 2 in the
        // world.
        EXPECT_EQ(m->node().transform.localPosition(), Vec3(0, 0, 0));
        EXPECT_TRUE(m->node().Find("Sailor")->activeSelf());  // the first shown location is the second entry
        EXPECT_FALSE(m->node().Find("Baker")->activeSelf());
    }
    for (const char* line : {"SpawnMercants 0", "SpawnMercants 1", "SpawnMercants 2"}) EXPECT_TRUE(log.Contains(line));
    spawner->SpawnMercants();
    EXPECT_EQ(spawner->mercants.size(), 3u);  // replaced, not added to
}

// The spawner's list is filled directly instead of through SpawnMercants, so these tests need
// neither a template nor a Level.
class MoverTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        mover = AddNode("Mover")->AddScript<MercantMover>();
        auto* spawner = AddNode("Spawner")->AddScript<MercantSpawner>();
        for (int i = 0; i < 3; ++i) spawner->mercants.push_back(MakeMercant(AddNode("M" + std::to_string(i))));
        location = AddNode("Shop")->AddScript<LevelLocation>();
        // The path turns at right angles: down z from 10 to 7, across x from 0 to 3, then down z
        // again to the counter at 3, 0, 4.
        for (Vec3 p : {Vec3(0, 0, 10), Vec3(0, 0, 7), Vec3(3, 0, 7)}) {
            engine::Node* n = AddNode("Enter", &location->node());
            n->transform.SetPosition(p);
            location->enterMercantPoints.push_back(n);
        }
        location->targetMercantPoint = AddNode("Counter", &location->node());
        location->targetMercantPoint->transform.SetPosition({3, 0, 4});
        // Activation comes last, once the entry points and the counter are in place; the test
        // never hands the location to the mover itself.
        location->Activate();
    }
    MercantMover* mover = nullptr;
    LevelLocation* location = nullptr;
};

TEST_F(MoverTest, SelectNextMercantOnlyWhilePlaying) {
    MercantMover::isDebug = true;
    for (GameState s :
         {GameState::TapToStartWindow, GameState::LevelComplete, GameState::LevelFail, GameState::RewardRecieved, GameState::HoldInput}) {
        data->gameState = s;
        // Clearing for each state makes sure that a "Select" line found below belongs to the state
        // being tried.
        log.Clear();
        mover->SelectNextMercant();
        EXPECT_EQ(mover->SelectedMercantId(), 0) << static_cast<int>(s);
        EXPECT_FALSE(log.Contains("Select")) << log.Dump();
    }
    data->gameState = GameState::PlayingGame;
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) {
        mover->SelectNextMercant();
        ids.push_back(mover->SelectedMercantId());
    }
    // Starting from 0, the id wraps after the third merchant: 1, 2, 0, 1.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_TRUE(log.Contains("SelectMercant 2/1"));
    // PlayingAnimation also lets the selection advance, here from 1 to 2. InitMercantPositions
    // then puts it back to 0.
    data->gameState = GameState::PlayingAnimation;
    mover->SelectNextMercant();
    EXPECT_EQ(mover->SelectedMercantId(), 2);
    mover->InitMercantPositions();
    EXPECT_EQ(mover->SelectedMercantId(), 0);
}

TEST_F(MoverTest, MoveInPlacesTheMerchantAndWalksItToTheCounter) {
    Mercant* m = MercantSpawner::Instance()->mercants[1].get();
    mover->MoveMercantIn(1);
    EXPECT_EQ(m->node().transform.position(), Vec3(0, 0, 10));
    EXPECT_EQ(State(m), "Walk");
    // HoldInput is one of the states in which SelectNextMercant does nothing, so the selection
    // cannot change during the walk in.
    EXPECT_EQ(data->gameState, GameState::HoldInput);
    // 3 + 3 + 3 m at 1.5 m/s: 6 s.
    Frames(5 * 60);
    // After 5 s the merchant has covered 7.5 of the 9 m; the next 62 frames take it just past 6 s.
    EXPECT_NE(m->node().transform.position(), Vec3(3, 0, 4));
    Frames(62);
    EXPECT_EQ(m->node().transform.position(), Vec3(3, 0, 4));
    EXPECT_EQ(State(m), "Idle");
    // The last leg runs from z 7 to z 4, so facing along it gives a forward z close to -1.
    EXPECT_THAT(m->node().transform.forward().z, testing::Lt(-0.9f));  // came in facing the last leg

    // Only indices 0 to 2 exist; a larger one is reported as an error.
    mover->MoveMercantIn(5);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no spawned merchant 5"));
}

TEST_F(MoverTest, MoveOutPlaysTakeSelfOnBothSides) {
    engine::Node* playerNode = AddNode("Player");
    auto* player = playerNode->AddScript<Player>();
    auto* anim = AddNode("Body", playerNode)->AddScript<engine::Animator>();
    // The player's animator uses the same controller as the merchants, so the state names mean the
    // same on both sides.
    anim->controller = clips.controller.get();
    anim->Rebind();
    player->modelAnimator = anim;
    player->animator = anim;
    player->exchangeAnimation = clip["Exchange"];
    player->takeSelfAnimation = clip["TakeSelf"];
    player->tradeAnimation = clip["Trade"];
    Frames(1);  // Player starts at the exchange clip's end pose
    EXPECT_EQ(anim->GetCurrentStateName(), "Exchange");
    // A normalized time of 1 or more means the clip has played through.
    EXPECT_GE(anim->GetCurrentAnimatorStateInfo().normalizedTime, 1.0f);

    mover->MoveMercantOut(2);
    EXPECT_EQ(State(MercantSpawner::Instance()->mercants[2].get()), "TakeSelf");
    EXPECT_EQ(anim->GetCurrentStateName(), "TakeSelf");
    player->PlayExchangeAnimation();
    EXPECT_EQ(anim->GetCurrentStateName(), "Exchange");
    // The exchange starts again from its beginning here, unlike the end pose the player held at
    // the start; the time near 0 tells the two apart.
    EXPECT_LT(anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.01f);
    player->PlayTradeAnimation();
    EXPECT_EQ(anim->GetCurrentStateName(), "Trade");
}

TEST_F(ShopTest, PlayerItemsAreClearedHiddenShownAndReceived) {
    auto* player = AddNode("Player")->AddScript<Player>();
    // The loop goes over the addresses of the three fields because it has to assign them. Each
    // slot gets one child to act on.
    for (auto* slot : {&player->itemTr, &player->smallItemTr, &player->recieveTr}) {
        *slot = AddNode("Slot", &player->node());
        AddNode("Item", slot->get());
    }
    player->HideItemInSmallHand();
    // The item itself is switched off, not the slot that holds it.
    EXPECT_FALSE(player->smallItemTr->GetChild(0)->activeSelf());
    player->ShowItemInSmallHand();
    EXPECT_TRUE(player->smallItemTr->GetChild(0)->activeSelf());
    engine::Node* coin = AddNode("Coin");
    player->ShowItemInRecieveHand(coin);
    // The coin node itself is moved under the slot; no copy takes its place.
    EXPECT_EQ(coin->parent(), player->recieveTr.get());
    // All three slots must end up empty, the coin just received included. They are counted a frame
    // later, so that removal done at the end of the frame has taken place.
    player->AttachPlayerItem();
    Frames(1);
    EXPECT_EQ(player->itemTr->childCount() + player->smallItemTr->childCount() + player->recieveTr->childCount(), 0);
}

TEST_F(ShopTest, AWalkingExtraShowsANewMerchantAtEveryRestart) {
    // A fixed seed makes the random picks repeatable. The final check needs both names to turn up,
    // so a change in the number of draws can affect it.
    engine::Random::InitState(3);
    engine::Node* extra = AddNode("Extra");
    Mercant* m = MakeMercant(extra);
    engine::Node* a = AddNode("A");
    engine::Node* b = AddNode("B");
    b->transform.SetPosition({4, 0, 0});
    // The extra stays inactive while its scripts are wired, so by the time it is enabled the path,
    // the merchant and the level are all set.
    extra->SetActive(false);
    auto* walk = extra->AddScript<RepeatMoveScript>();
    walk->isActive = false;
    walk->path = {a, b};
    walk->duration = 1;
    // Equal bounds take the chance out of the repeat time and give laps of exactly 1.5 s, or 90
    // frames.
    walk->randomTimeRepeat = {1.5f, 1.5f};
    auto* dummy = extra->AddScript<MercantDummy>();
    dummy->mercant = m;
    dummy->repeatMoveScript = walk;
    dummy->level = 0;

    std::set<std::string> shownNames;
    auto shown = [&] {
        for (auto& n : m->mercantGropus[0].mercants)
            if (n->activeSelf()) return n->name();
        return std::string("none");
    };
    extra->SetActive(true);  // enabled: shows and walks
    Frames(1);
    EXPECT_EQ(State(m), "Walk");
    EXPECT_NE(shown(), "none");
    shownNames.insert(shown());
    Frames(29);
    // Thirty frames are half of the 1 s walk, so the extra is halfway along the 4 m path.
    EXPECT_NEAR(extra->transform.position().x, 2, 1e-3);
    // Takes the merchant out of the walk state, so the check after the first lap passes only if
    // the restart plays the walk again.
    m->PlayIdle();
    for (int lap = 0; lap < 8; ++lap) {
        Frames(90);  // one lap of 1.5 s: restarted at the first point, walking again
        shownNames.insert(shown());
        EXPECT_EQ(State(m), "Walk");
    }
    // Together with the name noted before the loop, nine showings must include both members of
    // group 0.
    EXPECT_EQ(shownNames, (std::set<std::string>{"Baker", "Smith"}));
}

}  // namespace
