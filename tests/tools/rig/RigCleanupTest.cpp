// Re-binding a skinned mesh to another skeleton by bone paths, the root-bone commands, the
// clean-up commands and the bone-list checker, on two copies of the shipped humanoid.
#include <gtest/gtest.h>

#include "engine/content/NodeTemplate.h"
#include "engine/physics/BoxCollider.h"
#include "tools/rig/CharacterChecker.h"
#include "tools/rig/QRemover.h"
#include "tools/rig/SkinnedMeshAddon.h"
#include "support/TestEngine.h"

namespace {
using engine::Node;
using engine::SkinnedMeshRenderer;

// Edit mode, as `--edit` runs commands: trees built from content, no script created.
class RigEditTest : public ::testing::Test {
protected:
    // Makes two copies of one model, owned by the fixture as plain trees outside any scene: the
    // Hat mesh on A is the one to re-bind and the Skin mesh on B is the donor. The content root is
    // set first, since Load looks under it.
    void SetUp() override {
        engine::AssetDatabase::SetRoot(testing_support::SourcePath("content"));
        eng = std::make_unique<engine::Engine>(engine::EngineSettings{.fixedFrameTime = 1.0 / 60, .editMode = true});
        auto* tpl = engine::AssetDatabase::Current().Load<engine::NodeTemplate>("models/humanoid.gltf");
        a = tpl->MakeCopy();
        b = tpl->MakeCopy();
        a->SetName("A");
        b->SetName("B");
        hat = a->Find("Hat")->GetScript<SkinnedMeshRenderer>();
        donor = b->Find("Skin")->GetScript<SkinnedMeshRenderer>();
        addon = a->Find("Hat")->AddScript<SkinnedMeshAddon>();
        addon->donorMeshRenderer = engine::Ref<SkinnedMeshRenderer>(donor);
    }
    std::unique_ptr<engine::Engine> eng;
    // Declared after the engine so that the trees are destroyed before it.
    std::unique_ptr<Node> a, b;
    SkinnedMeshRenderer* hat = nullptr;
    SkinnedMeshRenderer* donor = nullptr;
    SkinnedMeshAddon* addon = nullptr;
    engine::LogCapture log;
};

TEST_F(RigEditTest, MatchingByPathFindsEveryBoneOnTheSecondSkeleton) {
    addon->Editor_InitWithoutRootBoneChange();
    EXPECT_EQ(addon->currentMeshRenderer.get(), hat) << "taken from its node";
    // currentBones runs parallel to the mesh's own bone list: index i means the same bone in both,
    // which is why the names are compared index by index.
    ASSERT_EQ(addon->currentBones.size(), hat->bones.size());
    for (size_t i = 0; i < hat->bones.size(); ++i) {
        ASSERT_TRUE(addon->currentBones[i]) << i;
        EXPECT_TRUE(addon->currentBones[i]->IsChildOf(b.get()) || addon->currentBones[i].get() == b->Find("Hips"));
        EXPECT_EQ(addon->currentBones[i]->name(), hat->bones[i]->name());
    }
    EXPECT_TRUE(addon->isChangeMade);
    // Paths start at the root bone, which is written as "root" whatever its name, so Hips does not
    // appear in the path of Head.
    EXPECT_EQ(addon->currentNames.front(), "root");
    EXPECT_EQ(addon->currentNames[4], "root/Spine/Chest/Neck/Head");
    EXPECT_EQ(addon->donorNames, addon->currentNames);
    // The mesh itself keeps its bones until the game runs.
    addon->AttachMesh();
    EXPECT_EQ(hat->bones[0].get(), a->Find("Hips"));
}

// With Neck renamed, root/Spine/Chest/Neck/Head has no match, as the donor now has Collar in the
// middle. Entries 3 and 4 stay empty instead of being removed, so the indices still fit the mesh's
// 19 bones, and the gaps keep isChangeMade false.
TEST_F(RigEditTest, AMissingPathLeavesItsEntryEmpty) {
    b->Find("Hips/Spine/Chest/Neck")->SetName("Collar");  // Neck and Head have other paths now
    addon->Editor_InitWithoutRootBoneChange();
    ASSERT_EQ(addon->currentBones.size(), 19u);
    EXPECT_FALSE(addon->currentBones[3]);
    EXPECT_FALSE(addon->currentBones[4]);
    EXPECT_TRUE(addon->currentBones[5]);
    EXPECT_FALSE(addon->isChangeMade);
}

// The first command matches against the donor mesh's bone list, now 2 long, and so falls short.
// The second walks the nodes from the donor's root bone down, and finds bones such as FootR that
// the list no longer holds.
TEST_F(RigEditTest, SelfBonesReachBonesTheDonorMeshDoesNotUse) {
    donor->bones.resize(2);  // the donor mesh uses only Hips and Spine
    addon->Editor_InitWithoutRootBoneChange();
    EXPECT_FALSE(addon->isChangeMade);
    addon->Editor_InitWithSelfBones();
    EXPECT_TRUE(addon->isChangeMade);
    EXPECT_EQ(addon->currentBones[18].get(), b->Find("Hips/UpperLegR/LowerLegR/FootR"));
    EXPECT_EQ(addon->donorBones.size(), 19u) << "every node below the donor's root, the root first";
}

// The command stops before it fills currentBones, so the list is empty rather than full of empty
// entries.
TEST_F(RigEditTest, NothingIsMatchedWhenBothMeshesShareTheirRoot) {
    hat->rootBone = donor->rootBone;
    addon->Editor_InitWithoutRootBoneChange();
    EXPECT_TRUE(addon->currentBones.empty());
}

// The renames tell the commands apart: RB2 does nothing while the two root names differ, RB3 looks
// for a donor bone with the current root's name, and RB1 takes the donor's root whatever it is
// called. The root change in RB3 also clears isChangeMade.
TEST_F(RigEditTest, RootBoneCommands) {
    Node* donorHips = b->Find("Hips");
    donorHips->SetName("Pelvis");
    b->Find("Pelvis/Spine")->SetName("Hips");  // a donor bone named like the current root
    Node* ownHips = a->Find("Hips");
    addon->isChangeMade = true;
    addon->RB2();  // Hips and Pelvis: nothing
    EXPECT_EQ(hat->rootBone.get(), ownHips);
    EXPECT_TRUE(addon->isChangeMade);
    addon->RB3();  // looks for a donor bone named Hips
    EXPECT_EQ(hat->rootBone.get(), b->Find("Pelvis/Hips"));
    EXPECT_FALSE(addon->isChangeMade);
    addon->RB1();
    EXPECT_EQ(hat->rootBone.get(), donorHips);
    // RB1 left Pelvis as the root. Going back to Hips makes the name search find a bone other than
    // the donor's root; the result goes to customDonorBoneRoot.
    hat->rootBone = engine::Ref<Node>(ownHips);
    addon->customDonorBoneRoot = {};
    addon->SetCustomBoneWithSameName();
    EXPECT_EQ(addon->customDonorBoneRoot.get(), b->Find("Pelvis/Hips"));
}

TEST_F(RigEditTest, CommandsOnANodeWithoutAMeshLogTheirError) {
    auto* lone = b->AddScript<SkinnedMeshAddon>();
    lone->RB1();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No SkinnedMeshRenderer found on object B")) << log.Dump();
}

TEST_F(RigEditTest, RemoversActAtOnceInTheEditor) {
    a->AddScript<engine::BoxCollider>();
    a->Find("Hips")->AddScript<engine::BoxCollider>();
    a->Find("Hips/Spine")->AddScript<engine::BoxCollider>();
    // Two boxes on one node show that a single command takes one and leaves the other.
    a->Find("Hips/Spine")->AddScript<engine::BoxCollider>();
    auto* r = a->AddScript<QRemover>();
    r->RemoveColliders();
    EXPECT_NE(a->GetScript<engine::BoxCollider>(), nullptr) << "its own node only with isForCurrentTransformToo";
    EXPECT_EQ(a->Find("Hips")->GetScript<engine::BoxCollider>(), nullptr);
    EXPECT_EQ(a->Find("Hips/Spine")->GetScripts<engine::BoxCollider>().size(), 1u) << "one per node per command";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "RemoveColliders"));
    r->isForCurrentTransformToo = true;
    r->DisableSMRs();
    EXPECT_FALSE(a->Find("Hat")->GetScript<SkinnedMeshRenderer>()->enabled());
    r->RemoveSkinnedMeshRenderers();
    EXPECT_EQ(a->GetScriptsInChildren<SkinnedMeshRenderer>(true).size(), 0u);
}

TEST_F(RigEditTest, CheckerComparesAndCopiesBoneLists) {
    auto* c = a->AddScript<CharacterChecker>();
    c->GetAllBoneNamesFromSMR();  // the first skinned mesh below the node
    ASSERT_EQ(c->transforms.size(), 19u);
    // The last bone is FootR, so the comparison gives 18 matches and one difference.
    c->transforms.pop_back();
    c->GetDifferences();
    EXPECT_EQ(c->matches.size(), 18u);
    EXPECT_EQ(c->differences, (std::vector<std::string>{"FootR"}));
    c->root = engine::Ref<Node>(b.get());
    c->transforms.emplace_back(a->Find("Eyes"));
    Node tail("Tail");  // in no tree: dropped
    // The list now holds 18 + 2 = 20 entries. The refill looks them up by name under B and drops
    // Tail, which leaves 19 in the old order.
    c->transforms.emplace_back(&tail);
    c->RefillTransformsListByMatchesInTransform();
    ASSERT_EQ(c->transforms.size(), 19u);
    EXPECT_EQ(c->transforms[0].get(), b->Find("Hips"));
    EXPECT_EQ(c->transforms[18].get(), b->Find("Eyes"));

    a->Find("Hips/Spine")->transform.SetLocalEulerAngles(engine::Vec3(0, 0, 20));
    // Hips has no counterpart in the other list and is passed over, hence 1 match from counts of 2
    // and 1.
    c->from = {engine::Ref<Node>(a->Find("Hips/Spine")), engine::Ref<Node>(a->Find("Hips"))};
    c->to = {engine::Ref<Node>(b->Find("Hips/Spine"))};
    c->CopyFromTo();
    EXPECT_NEAR(b->Find("Hips/Spine")->transform.localEulerAngles().z, 20, 1e-3f);
    EXPECT_TRUE(log.Contains("to count: 1, from count: 2, matches: 1")) << log.Dump();
}

// In play: the stored bones reach the mesh as the script is created; removals wait for the frame's end.
class RigPlayTest : public testing_support::EngineTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }
};

TEST_F(RigPlayTest, AttachAtCreationAndDeferredRemoval) {
    auto* tpl = engine::AssetDatabase::Current().Load<engine::NodeTemplate>("models/humanoid.gltf");
    auto stage = std::make_unique<Node>("Stage");
    Node* a = stage->AddChild(tpl->MakeCopy());
    a->SetName("A");
    Node* b = stage->AddChild(tpl->MakeCopy());
    b->SetName("B");
    auto* addon = a->Find("Hat")->AddScript<SkinnedMeshAddon>();
    for (auto& bone : b->Find("Skin")->GetScript<SkinnedMeshRenderer>()->bones) addon->currentBones.push_back(bone);
    a->AddScript<QRemover>();
    // The stored bones reach the mesh within this call: bones[4] is checked before a frame runs. A
    // and B are looked up again in the tree that AddToScene returns.
    Node* live = eng->AddToScene(std::move(stage), scene);
    a = live->Find("A");
    b = live->Find("B");
    EXPECT_EQ(a->Find("Hat")->GetScript<SkinnedMeshRenderer>()->bones[4].get(), b->Find("Hips/Spine/Chest/Neck/Head"));

    a->Find("Hips")->AddScript<engine::BoxCollider>();
    a->GetScript<QRemover>()->RemoveColliders();
    EXPECT_EQ(a->Find("Hips")->GetScripts<engine::BoxCollider>().size(), 1u) << "still there until the frame ends";
    Frames(1);
    EXPECT_EQ(a->Find("Hips")->GetScripts<engine::BoxCollider>().size(), 0u);
}

// Bare is already in the running scene, so AddScript creates the script at once and the error is
// logged before a frame runs.
TEST_F(RigPlayTest, AttachWithoutAMeshLogsItsError) {
    Node* n = AddNode("Bare");
    n->AddScript<SkinnedMeshAddon>();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "You didnt initialized addon on smr Bare")) << log.Dump();
}

}  // namespace
