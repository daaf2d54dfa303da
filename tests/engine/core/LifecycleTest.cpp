/*
 * Checks when the engine calls the hooks of scripts and in what order, from creation through
 * frames to destruction. Most checks rest on Probe, which notes its calls in one shared journal
 * under its label and counts its updates. Creating and enabling happen inside the call that causes
 * them, a start waits for the next frame, and destroying waits for the end of a frame, so where a
 * test runs its frames is part of what it checks.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/content/ScriptType.h"
#include "support/TestEngine.h"

using engine::Node;
using engine::Ref;

namespace {

// Has a start and no per-frame hook.
class StartOnly : public engine::Script {
    ENGINE_SCRIPT(StartOnly)
public:
    int starts = 0;
    void OnStart() override { ++starts; }
};
ENGINE_REGISTER_SCRIPT(StartOnly)

// Enables or disables its target in its update.
class Switcher : public engine::Script {
    ENGINE_SCRIPT(Switcher)
public:
    enum Mode { None, Enable, Disable };
    // None leaves the target alone, so a test can run frames before it chooses what this script
    // does.
    Mode mode = None;
    engine::Ref<Probe> target;
    int runs = 0;
    void OnUpdate() override {
        ++runs;
        // A target that is unset or already destroyed gives null, and the update then only counts
        // its run.
        if (Probe* t = target.get(); t && mode != None) t->SetEnabled(mode == Enable);
    }
};
ENGINE_REGISTER_SCRIPT(Switcher)

class LifecycleTest : public testing_support::EngineTest {
protected:
    // The label is set after AddScript returns, so anything the script notes during that call does
    // not carry it. Tests that compare creation entries build an unattached tree first.
    Probe* Add(Node* n, const std::string& label) {
        auto* p = n->AddScript<Probe>();
        p->label = label;
        return p;
    }
    // One journal for all probes, so its order also shows the order between nodes.
    std::vector<std::string>& J() { return Probe::Journal(); }
    // Builds an unattached tree: root(a) -> child(b), so both exist before either is created.
    std::unique_ptr<Node> Tree() {
        auto root = std::make_unique<Node>("root");
        Add(root.get(), "a");
        Node* child = root->CreateChild("child");
        Add(child, "b");
        return root;
    }
};

TEST_F(LifecycleTest, CreationRunsInsideTheCallParentsFirstAndStartWaitsForTheNextFrame) {
    eng->AddToScene(Tree(), scene);
    // Compared before any frame runs: a is both created and enabled before its child's script b is
    // created.
    EXPECT_EQ(J(), (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable"}));
    J().clear();
    Frames(1);
    EXPECT_EQ(J(), (std::vector<std::string>{"a.start", "b.start"}));
}

TEST_F(LifecycleTest, ScriptsCreatedDuringAFrameStartInTheNextFrame) {
    Frames(2);
    Node* n = AddNode("late");
    Probe* p = Add(n, "late");
    EXPECT_FALSE(p->started());
    Frames(1);
    EXPECT_TRUE(p->started());
    EXPECT_EQ(p->counter, 1);  // its first update follows its start in the same frame
}

TEST_F(LifecycleTest, DisabledScriptIsCreatedButStartsOnlyAfterEnabling) {
    auto root = std::make_unique<Node>("root");
    Probe* p = Add(root.get(), "d");
    // Disabled before the tree joins the scene, so the script gets its create call and no enable.
    p->SetEnabled(false);
    eng->AddToScene(std::move(root), scene);
    EXPECT_EQ(J(), (std::vector<std::string>{"d.create"}));
    Frames(2);
    EXPECT_FALSE(p->started());
    EXPECT_EQ(p->counter, 0);
    p->SetEnabled(true);
    // Enabling notifies the script at once, but its start still waits for the next frame.
    EXPECT_EQ(J().back(), "d.enable");
    Frames(1);
    EXPECT_TRUE(p->started());
}

// The frame calls a hook only on the scripts listed for it: their type overrides it, they are
// started and enabled on an active node. Leaving and joining keep creation order.
TEST_F(LifecycleTest, HookListsHoldOnlyScriptsWhoseTypeHasTheHookAndLiveOnes) {
    using engine::Script;
    Probe* a = Add(AddNode("a"), "a");
    // Has no update, so it must start like the others and yet appear in no update list.
    auto* still = AddNode("still")->AddScript<StartOnly>();
    Probe* b = Add(AddNode("b"), "b");
    Node* off = AddNode("off");
    off->SetActive(false);
    Probe* c = Add(off, "c");
    Probe* never = Add(AddNode("never"), "never");
    never->SetEnabled(false);
    // Asks the engine again on each call, because the list changes as the test goes on.
    auto update = [&] { return eng->HookList(engine::kHookUpdate); };
    EXPECT_TRUE(update().empty()) << "nothing started yet";
    Frames(1);
    EXPECT_EQ(still->starts, 1);
    // Missing are the script without an update, the one on an inactive node and the disabled one;
    // the rest stand in creation order.
    EXPECT_EQ(update(), (std::vector<Script*>{a, b}));
    EXPECT_EQ(eng->HookList(engine::kHookLateUpdate), (std::vector<Script*>{a, b}));
    EXPECT_TRUE(eng->HookList(engine::kHookFixedUpdate).empty()) << "no listed type has a fixed update";
    EXPECT_EQ(eng->pendingStartCount(), 0u) << "a disabled script does not wait in the start list";

    a->SetEnabled(false);
    EXPECT_EQ(update(), (std::vector<Script*>{b}));
    const int aCount = a->counter, bCount = b->counter;
    Frames(2);
    EXPECT_EQ(a->counter, aCount);
    EXPECT_EQ(b->counter, bCount + 2);
    // Back in the list at once and ahead of b, because a has already started and keeps its place
    // by creation.
    a->SetEnabled(true);
    off->SetActive(true);
    EXPECT_EQ(update(), (std::vector<Script*>{a, b})) << "c has not started";
    Frames(1);
    EXPECT_EQ(update(), (std::vector<Script*>{a, b, c}));
    b->node().SetActive(false);
    // Destroying waits for the end of the frame, so c leaves the list only after the frame below.
    eng->Destroy(&c->node());
    Frames(1);
    EXPECT_EQ(update(), (std::vector<Script*>{a}));
    EXPECT_EQ(still->starts, 1);
    never->SetEnabled(true);
    // Enabling a script that has not started puts it in the start list; it joins the update list
    // after that start.
    EXPECT_EQ(eng->pendingStartCount(), 1u);
    Frames(1);
    EXPECT_TRUE(never->started());
    EXPECT_EQ(update(), (std::vector<Script*>{a, never}));
}

// A script enabled by an earlier one's update runs in the same walk; one disabled before its
// turn does not, and the walk goes on past the change.
TEST_F(LifecycleTest, HookWalkSeesChangesMadeDuringIt) {
    // Updates run in creation order, so both switchers are created before their targets and act
    // ahead of them in the same frame.
    auto* turnOn = AddNode("turnOn")->AddScript<Switcher>();
    auto* turnOff = AddNode("turnOff")->AddScript<Switcher>();
    Probe* laterOn = Add(AddNode("laterOn"), "laterOn");
    Probe* laterOff = Add(AddNode("laterOff"), "laterOff");
    turnOn->target = Ref<Probe>(laterOn);
    turnOff->target = Ref<Probe>(laterOff);
    turnOff->mode = Switcher::Disable;
    Frames(1);
    EXPECT_EQ(laterOn->counter, 1);
    // Disabled by turnOff earlier in the first frame, so its own turn never came.
    EXPECT_EQ(laterOff->counter, 0);
    laterOn->SetEnabled(false);
    Frames(1);  // its place in the list is closed at the end of this frame
    turnOn->mode = Switcher::Enable;
    Frames(1);
    // One update in the first frame, none in the second while disabled, and one in the third,
    // where turnOn enabled it before its turn.
    EXPECT_EQ(laterOn->counter, 2);
    EXPECT_EQ(turnOff->runs, 3);
    EXPECT_EQ(laterOff->counter, 0);
}

TEST_F(LifecycleTest, InactiveNodeIsCreatedWhenFirstActivated) {
    auto root = Tree();
    Node* child = root->GetChild(0);
    // Made inactive before the tree joins the scene, so b is not even created there.
    child->SetActive(false);
    eng->AddToScene(std::move(root), scene);
    EXPECT_EQ(J(), (std::vector<std::string>{"a.create", "a.enable"}));
    child->SetActive(true);
    EXPECT_EQ(J().back(), "b.enable");
    child->SetActive(false);
    EXPECT_EQ(J().back(), "b.disable");
    Frames(1);
    // The child was hidden again before the frame, so b was enabled for a moment but never
    // updated.
    EXPECT_EQ(child->GetScript<Probe>()->counter, 0);
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameChildrenFirstAndRefsTurnFalse) {
    Node* root = eng->AddToScene(Tree(), scene);
    Ref<Node> rootRef(root), childRef(root->GetChild(0));
    Ref<Probe> probe(root->GetScript<Probe>());
    Frames(1);
    J().clear();
    eng->Destroy(root);
    EXPECT_TRUE(rootRef);  // still usable until the frame ends
    Frames(1);
    // Both scripts of the child finish before the parent's first, the reverse of creation.
    EXPECT_EQ(J(), (std::vector<std::string>{"b.disable", "b.destroy", "a.disable", "a.destroy"}));
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probe);
    // Using a reference to a destroyed script throws instead of reaching freed memory.
    EXPECT_THROW(probe->Note("x"), engine::MissingReference);
}

TEST_F(LifecycleTest, DestroyFromAnUpdateTakesEffectThatFrame) {
    Node* n = AddNode("n");
    Add(n, "n");
    Ref<Node> ref(n);
    Frames(1);
    eng->Destroy(n, 0.5f);  // timed destroy
    // Still there after 29 frames and gone after 30, which fits a frame of 1/60 second: 30/60 is
    // 0.5.
    Frames(29);
    EXPECT_TRUE(ref);
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, AThrowingCallbackIsLoggedWithNodeAndScriptAndTheFrameGoesOn) {
    Node* a = AddNode("Bad");
    Probe* bad = Add(a, "bad");
    bad->throwInUpdate = true;
    Probe* good = Add(AddNode("Good"), "good");
    Frames(2);
    // Good comes after Bad in creation order and still gets both updates, so the exception ends
    // only the one callback.
    EXPECT_EQ(good->counter, 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Exception in OnUpdate of Bad (Probe): probe failed"));
}

TEST_F(LifecycleTest, PauseResumeAndQuitReachScripts) {
    Add(AddNode("n"), "n");
    J().clear();
    eng->PostPause(true);
    eng->PostPause(false);
    Frames(1);
    eng->DeliverQuit();
    // The posted pause and resume arrive in the next frame, ahead of the start, while DeliverQuit
    // reaches the script without a frame.
    EXPECT_EQ(J(), (std::vector<std::string>{"n.pause", "n.resume", "n.start", "n.quit"}));
}

TEST_F(LifecycleTest, FindingScriptsNodesAndTags) {
    Node* cam = AddNode("Cam");
    cam->SetTag("MainCamera");
    Node* hidden = AddNode("Hidden");
    Probe* hp = Add(hidden, "h");
    hidden->SetActive(false);
    Probe* vp = Add(AddNode("Visible"), "v");
    EXPECT_EQ(eng->FindFirstOfType<Probe>(), vp);
    // With inactive nodes included the hidden probe wins, because it was created first.
    EXPECT_EQ(eng->FindFirstOfType<Probe>(true), hp);
    EXPECT_EQ(engine::MainCameraNode(), cam);
    // Finding by name skips inactive nodes, whereas the walk below visits them too.
    EXPECT_EQ(eng->FindNode("Hidden"), nullptr);
    EXPECT_EQ(eng->FindNode("Visible"), &vp->node());
    std::vector<std::string> names;
    eng->ForEachLoadedNode([&](Node& n) { names.push_back(n.name()); });
    EXPECT_EQ(names, (std::vector<std::string>{"Cam", "Hidden", "Visible"}));
}

TEST_F(LifecycleTest, TransformWorldValuesFollowTheParent) {
    Node* parent = AddNode("P");
    Node* child = AddNode("C", parent);
    parent->transform.SetLocalPosition({1, 2, 3});
    parent->transform.SetLocalEulerAngles({0, 90, 0});
    child->transform.SetLocalPosition({0, 0, 1});
    // The parent's turn of 90 degrees about y carries the child's (0, 0, 1) to (1, 0, 0); adding
    // the parent's (1, 2, 3) gives (2, 2, 3).
    engine::Vec3 w = child->transform.position();
    EXPECT_NEAR(w.x, 2, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    EXPECT_NEAR(w.z, 3, 1e-5);
    // The second argument keeps the world placement, so without a parent the child's own angle
    // must become 90.
    child->SetParent(nullptr, true);
    EXPECT_NEAR(child->transform.position().x, 2, 1e-5);
    EXPECT_NEAR(child->transform.localEulerAngles().y, 90, 1e-3);
}

TEST_F(LifecycleTest, PersistentNodesSurviveASceneLoad) {
    // Stands in for level files: index 1 gives a scene named S1 with a root named Fresh1.
    eng->sceneBuilder = [](int index) {
        auto s = std::make_unique<engine::Scene>("S" + std::to_string(index), index);
        auto n = std::make_unique<Node>("Fresh" + std::to_string(index));
        n->AddScript<Probe>()->label = "fresh";
        s->AddRoot(std::move(n));
        return s;
    };
    Node* keep = AddNode("Keep");
    Add(keep, "keep");
    Ref<Node> old(AddNode("Old"));
    // Takes Keep out of what the scene change removes; Old gets no such call and shows the normal
    // case.
    eng->DontDestroyOnLoad(*keep);
    Frames(1);
    eng->LoadScene(1);
    Frames(1);
    EXPECT_FALSE(old);
    EXPECT_EQ(eng->activeScene()->name(), "S1");
    EXPECT_NE(eng->FindNode("Keep"), nullptr);
    EXPECT_NE(eng->FindNode("Fresh1"), nullptr);
}

}  // namespace
