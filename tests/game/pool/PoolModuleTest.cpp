/*
 * Hands out copies of registered templates and takes them back for reuse, under the template's
 * name. A template is registered first; Get then gives a waiting copy or makes a new one, and Pool
 * switches a copy off and queues it for the next Get. The registry and the queues are shared
 * through static calls, so the tests see one pool and use its waiting count to follow it. The
 * refusals are checked as well: unknown names, copies used as templates, destroyed nodes and a
 * second template under a taken name.
 */
#include "game/pool/PoolModule.h"

#include <gtest/gtest.h>

#include "support/TestEngine.h"

namespace {

class PoolModuleTest : public testing_support::EngineTest {
protected:
    // The crate is owned by the fixture and lives outside the scene, so it is also made known to
    // the engine. Its child Lid lets a test tell a real copy from a bare node of the same name.
    void SetUp() override {
        EngineTest::SetUp();
        crate = std::make_unique<engine::Node>("Crate");
        crate->CreateChild("Lid");
        eng->RegisterTemplate(*crate);
    }
    void TearDown() override {
        // The engine drops the template while both still exist. A test may have released the
        // engine already, hence the check.
        if (eng) eng->UnregisterTemplate(*crate);
        EngineTest::TearDown();
    }
    std::unique_ptr<engine::Node> crate;
};

TEST_F(PoolModuleTest, AGivenBackInstanceIsHandedOutAgainActive) {
    PoolModule::RegisterTemplate(crate.get());
    engine::Node* first = PoolModule::Get("Crate");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), "Crate(Clone)");
    EXPECT_TRUE(first->activeInHierarchy());
    EXPECT_FALSE(first->parent());
    EXPECT_TRUE(first->Find("Lid"));

    PoolModule::Pool(first);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(PoolModule::WaitingCount("Crate"), 1u);

    engine::Node* again = PoolModule::Get("Crate(Clone)");  // with or without the suffix: the same template
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(PoolModule::WaitingCount("Crate"), 0u);

    engine::Node* fresh = PoolModule::Get(crate.get());  // the queue is empty: a new instance
    EXPECT_NE(fresh, first);
    // The order of these two calls matters: fresh goes in before again, so the queue must give
    // fresh back first.
    PoolModule::Pool(fresh);
    PoolModule::Pool(again);
    EXPECT_EQ(PoolModule::Get("Crate"), fresh);  // oldest first
}

TEST_F(PoolModuleTest, UnregisteredNamesAndInstancesAreRefused) {
    engine::Node* stray = AddNode("Barrel(Clone)");
    PoolModule::Pool(stray);
    // A refused node is left as it was, still active, and no queue is created for it.
    EXPECT_TRUE(stray->activeSelf());
    EXPECT_EQ(PoolModule::WaitingCount("Barrel"), 0u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "register the template of Barrel(Clone)"));
    EXPECT_EQ(PoolModule::Get("Barrel"), nullptr);

    // The "(Clone)" suffix marks a copy, and a copy cannot serve as a template. Get for "Barrel"
    // therefore still finds nothing.
    PoolModule::RegisterTemplate(stray);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "not the instance Barrel(Clone)"));
    EXPECT_EQ(PoolModule::Get("Barrel"), nullptr);
}

TEST_F(PoolModuleTest, DestroyedNodesAreNeverQueuedNorHandedOut) {
    PoolModule::RegisterTemplate(crate.get());
    engine::Node* a = PoolModule::Get("Crate");
    engine::Node* b = PoolModule::Get("Crate");
    // Destruction is carried out later, so the pointer can still be read here, but the pool must
    // already refuse the node.
    engine::Destroy(a);
    PoolModule::Pool(a);  // marked for destruction
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Pool was given a destroyed node"));
    EXPECT_EQ(PoolModule::WaitingCount("Crate"), 0u);

    PoolModule::Pool(b);
    engine::Destroy(b);  // destroyed while it waits
    // The frame carries out the destruction while b's entry is still queued. The next Get has to
    // pass over that entry and make a new copy, and the count of 0 shows the dead entry is gone.
    Frames(1);
    engine::Node* c = PoolModule::Get("Crate");
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->activeSelf());
    EXPECT_EQ(PoolModule::WaitingCount("Crate"), 0u);
}

TEST_F(PoolModuleTest, ClearForgetsTemplatesAndOptionallyDestroysTheWaitingOnes) {
    PoolModule::RegisterTemplate(crate.get());
    engine::Node* kept = PoolModule::Get("Crate");
    engine::Node* gone = PoolModule::Get("Crate");
    PoolModule::Pool(kept);
    PoolModule::Clear(false);
    Frames(1);
    engine::Ref<engine::Node> keptRef(kept);
    EXPECT_TRUE(keptRef);  // still in the scene, inactive
    EXPECT_FALSE(kept->activeSelf());
    EXPECT_EQ(PoolModule::Get("Crate"), nullptr);  // the registry is empty again

    PoolModule::RegisterTemplate(crate.get());
    // This copy was handed out before the registry was cleared. It is accepted because a template
    // with its name is registered again.
    PoolModule::Pool(gone);
    engine::Ref<engine::Node> goneRef(gone);
    PoolModule::Clear(true);
    Frames(1);
    EXPECT_FALSE(goneRef);
}

TEST_F(PoolModuleTest, ASecondTemplateUnderATakenNameIsRefused) {
    PoolModule::RegisterTemplate(crate.get());
    PoolModule::RegisterTemplate(crate.get());  // the same one again: nothing to say
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "registered already"));
    // Same name but no Lid, so the child found below proves which template the copy came from.
    engine::Node other("Crate");
    PoolModule::RegisterTemplate(&other);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "registered already"));
    engine::Node* got = PoolModule::Get("Crate");
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->Find("Lid"));  // from the first template
}

TEST_F(PoolModuleTest, DebugLinesNameTheSteps) {
    PoolModule::isDebug = true;
    PoolModule::RegisterTemplate(crate.get());
    engine::Node* n = PoolModule::Get("Crate");
    PoolModule::Pool(n);
    // Checks that each step was logged; the order of the lines is not checked.
    for (const char* line :
         {"Get Crate(Clone), False", "IsFirstOccuranceInPool Crate(Clone)", "InstantiateNew Crate(Clone)", "Pool Crate(Clone)",
          "AddFirstKey Crate(Clone)", "IsTemplateRegistryContainsNode Crate(Clone)", "MakeSurePoolIsInitialized"})
        EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Dump();
}

}  // namespace
