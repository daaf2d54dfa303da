/*
 * Covers the small debug scripts: a tool node that outlives scene loads, a switch for a list of
 * nodes, and two accessors with opposite rules for duplicates. Scenes are built in code, and
 * engine::Ref is used wherever a node or script may be destroyed during the test, since it can be
 * checked afterwards where a raw pointer cannot.
 */
#include "game/core/DebugTool.h"

#include <gtest/gtest.h>

#include "game/core/DebugDisabler.h"
#include "game/core/DebugToolAdapter.h"
#include "game/core/DevsManager.h"
#include "game/core/QLog.h"
#include "support/TestEngine.h"

class DebugToolTest : public testing_support::EngineTest {};

TEST_F(DebugToolTest, PermanentNodeSurvivesASceneReload) {
    // Scene 0 of a two-scene project, each with its own PermanentGO under a parent.
    eng->sceneCount = 2;
    // Runs for each scene load and builds a full scene with its own DebugTool, so loading the
    // second scene produces a duplicate of the one that was kept.
    eng->sceneBuilder = [](int index) {
        auto sc = std::make_unique<engine::Scene>(index == 0 ? "Zero" : "One", index);
        auto adapter = std::make_unique<engine::Node>("Adapter");
        adapter->AddScript<DebugToolAdapter>();
        sc->AddRoot(std::move(adapter));
        auto holder = std::make_unique<engine::Node>("Holder");
        holder->CreateChild(DebugTool::kNodeName)->AddScript<DebugTool>();
        sc->AddRoot(std::move(holder));
        return sc;
    };
    eng->LoadScene(0);
    DebugTool* tool = DebugTool::Instance();
    ASSERT_NE(tool, nullptr);
    // The tool was built under Holder, so a null parent shows that it moved itself to the top
    // level.
    EXPECT_EQ(tool->node().parent(), nullptr);
    engine::Ref<DebugTool> kept(tool);

    engine::Node* adapter = eng->FindNode("Adapter");
    ASSERT_NE(adapter, nullptr);
    adapter->GetScript<DebugToolAdapter>()->LoadScene1();
    Frames(2);
    ASSERT_TRUE(kept);
    EXPECT_EQ(DebugTool::Instance(), kept.get());
    EXPECT_EQ(eng->activeScene()->name(), "One");
    // The reloaded scene's copy destroyed its own node, silently.
    EXPECT_EQ(eng->FindAllOfType<DebugTool>(true).size(), 1u);
    EXPECT_FALSE(log.Contains("caused by one singleton instance"));
}

TEST_F(DebugToolTest, MissingPermanentNodeIsReportedNotCrashed) {
    // The script exists but sits on a node with another name. Instance goes by the node name, so
    // it returns null and logs an error.
    AddNode("Elsewhere")->AddScript<DebugTool>();
    EXPECT_EQ(DebugTool::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "PermanentGO"));
}

TEST_F(DebugToolTest, DisablerSwitchesItsListAndSkipsGoneNodes) {
    auto* a = AddNode("A");
    auto* b = AddNode("B");
    auto* gone = AddNode("Gone");
    auto* d = AddNode("Disabler")->AddScript<DebugDisabler>();
    d->m_activePlayModeGOList = {a, b, gone};
    // The list keeps its entry for this node, so both switching calls below must pass over a dead
    // reference.
    engine::Destroy(gone);
    Frames(1);
    d->DisableAllObjects();
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    d->EnableAllObjects();
    EXPECT_TRUE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
}

// For DevsManager the first instance stays and the node of the second is destroyed; for QLog the
// latest one created becomes the instance.
TEST_F(DebugToolTest, DevsManagerAndQLogAccessors) {
    auto* first = AddNode("Devs")->AddScript<DevsManager>();
    engine::Ref<engine::Node> second(AddNode("Devs2"));
    second->AddScript<DevsManager>();
    auto* q1 = AddNode("Q1")->AddScript<QLog>();
    EXPECT_EQ(QLog::Instance.get(), q1);
    auto* q2 = AddNode("Q2")->AddScript<QLog>();
    EXPECT_EQ(QLog::Instance.get(), q2);  // a later one overwrites
    Frames(1);
    EXPECT_EQ(DevsManager::Instance(), first);
    EXPECT_FALSE(second);
}
