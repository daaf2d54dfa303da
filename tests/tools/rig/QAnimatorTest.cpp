// Skeleton sync: pairing two skeletons by bone paths (the name filter, the ignore list, the
// count check) and the follow of each physics step (full, by sync types, by a distance weight).
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "tools/rig/QAnimator.h"
#include "tools/rig/QBone.h"
#include "support/TestEngine.h"

namespace {
using engine::Node;
using engine::Vec3;

class QAnimatorTest : public testing_support::EngineTest {
protected:
    // root/Hips/{Spine/Head, Leg}, the same shape on both sides.
    Node* Skeleton(const std::string& name, Node* parent) {
        Node* root = AddNode(name, parent);
        Node* hips = AddNode("Hips", root);
        hips->transform.SetLocalPosition(Vec3(0, 1, 0));
        Node* spine = AddNode("Spine", hips);
        spine->transform.SetLocalPosition(Vec3(0, 0.3f, 0));
        AddNode("Head", spine)->transform.SetLocalPosition(Vec3(0, 0.4f, 0));
        AddNode("Leg", hips)->transform.SetLocalPosition(Vec3(0.1f, -0.5f, 0));
        return root;
    }
    void SetUp() override {
        EngineTest::SetUp();
        Node* rig = AddNode("Rig");
        invisible = Skeleton("Invisible", rig);
        visible = Skeleton("Visible", rig);
        q = rig->AddScript<QAnimator>();
        q->invisibleRoot = engine::Ref<Node>(invisible);
        q->visibleRoot = engine::Ref<Node>(visible);
    }
    std::vector<std::string> PairedPaths() const {
        std::vector<std::string> out;
        for (auto& r : q->controllableBones) out.push_back(QAnimator::GetFullLocalName(r.tr.get(), visible));
        return out;
    }
    Node* invisible = nullptr;
    Node* visible = nullptr;
    QAnimator* q = nullptr;
};

TEST_F(QAnimatorTest, PathsBelowARoot) {
    EXPECT_EQ(QAnimator::GetFullLocalName(visible, visible), "root");
    EXPECT_EQ(QAnimator::GetFullLocalName(visible->Find("Hips/Spine/Head"), visible), "root/Hips/Spine/Head");
    EXPECT_EQ(QAnimator::GetFullLocalName(invisible->Find("Hips"), visible), "");
}

TEST_F(QAnimatorTest, InitPairsByPathAndMarksEveryVisibleBone) {
    AddNode("Hat", visible->Find("Hips/Spine/Head"));
    q->Init();
    ASSERT_TRUE(q->isInited) << log.Dump();
    EXPECT_EQ(PairedPaths(), (std::vector<std::string>{"root/Hips", "root/Hips/Spine", "root/Hips/Spine/Head", "root/Hips/Leg"}));
    for (auto& r : q->controllableBones) {
        EXPECT_EQ(r.animationBone->name(), r.tr->name());
        EXPECT_TRUE(r.animationBone->IsChildOf(invisible));
        EXPECT_TRUE(r.isControlledByAnimation);
        EXPECT_EQ(static_cast<int>(r.syncTypes), 15);
        ASSERT_NE(r.tr->GetScript<QBone>(), nullptr);
        EXPECT_EQ(&r.tr->GetScript<QBone>()->controllable(), &r);
    }
    EXPECT_EQ(visible->Find("Hips/Spine/Head/Hat")->GetScript<QBone>(), nullptr) << "the Hat has no partner: dropped";
    EXPECT_TRUE(q->invisibleBones.empty());
    EXPECT_TRUE(q->visibleBones.empty());
}

TEST_F(QAnimatorTest, DifferentCountsWithoutTheNameFilterFailAndKeepThePairing) {
    q->Init();
    const auto before = PairedPaths();
    AddNode("Hat", visible->Find("Hips/Spine/Head"));
    q->useNames = false;
    log.Clear();
    q->Init();
    EXPECT_FALSE(q->isInited);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Object count dont match, invisible count: 4, visible count: 5")) << log.Dump();
    EXPECT_EQ(PairedPaths(), before) << "controllableBones unchanged";
    EXPECT_EQ(q->visibleBones.size(), 5u) << "the bone lists stay as collected";
    EXPECT_EQ(visible->Find("Hips/Spine/Head/Hat")->GetScript<QBone>(), nullptr) << "no new marker";
    // Nothing follows while not inited.
    invisible->Find("Hips")->transform.SetLocalPosition(Vec3(5, 1, 0));
    q->Follow();
    EXPECT_EQ(visible->Find("Hips")->transform.localPosition(), Vec3(0, 1, 0));
}

TEST_F(QAnimatorTest, ABoneWithItsOwnAnimatorIsSkippedOnBothSides) {
    invisible->Find("Hips/Spine")->AddScript<engine::Animator>();
    q->Init();
    ASSERT_TRUE(q->isInited) << log.Dump();
    EXPECT_EQ(q->ignoreAnimatorNameList, (std::vector<std::string>{"root/Hips/Spine"}));
    EXPECT_EQ(PairedPaths(), (std::vector<std::string>{"root/Hips", "root/Hips/Leg"}));
    // With the filter off the same bone pairs again; the list is not cleared then (it is not used).
    q->isIgnoreBonesWithAnimatorOnIt = false;
    q->Init();
    EXPECT_EQ(PairedPaths().size(), 4u);
}

TEST_F(QAnimatorTest, FollowCopiesWhatTheSyncTypesSay) {
    struct Case {
        int syncTypes;
        bool position, rotation, scale, active;
    };
    const Case cases[] = {{15, true, true, true, true}, {-1, true, true, true, true}, {5, true, false, true, false}, {8, false, false, false, true}, {2, false, true, false, false}};
    for (const Case& c : cases) {
        q->Init();
        Node* leg = invisible->Find("Hips/Leg");
        Node* vleg = visible->Find("Hips/Leg");
        vleg->transform.SetLocalPosition(Vec3(0.1f, -0.5f, 0));
        vleg->transform.SetLocalRotation(engine::math::Identity());
        vleg->transform.SetLocalScale(Vec3(1));
        vleg->SetActive(true);
        leg->SetActive(true);
        leg->transform.SetLocalPosition(Vec3(0.3f, -0.6f, 0.2f));
        leg->transform.SetLocalEulerAngles(Vec3(0, 0, 30));
        leg->transform.SetLocalScale(Vec3(2));
        leg->SetActive(false);
        for (auto& r : q->controllableBones) r.syncTypes = static_cast<SyncTypes>(c.syncTypes);
        q->Follow();
        const std::string what = "syncTypes " + std::to_string(c.syncTypes);
        EXPECT_EQ(glm::distance(vleg->transform.position(), leg->transform.position()) < 1e-5f, c.position) << what;
        EXPECT_EQ(std::abs(glm::dot(vleg->transform.rotation(), leg->transform.rotation())) > 0.99999f, c.rotation) << what;
        EXPECT_EQ(vleg->transform.localScale() == Vec3(2), c.scale) << what;
        EXPECT_EQ(!vleg->activeSelf(), c.active) << what;
        if (c.syncTypes == -1) {
            EXPECT_EQ(static_cast<int>(q->controllableBones[0].syncTypes), 15);
        }
    }
}

TEST_F(QAnimatorTest, ADistanceWeightLeavesABonePushedFarAwayInPlace) {
    q->Init();
    q->isUseWeight = true;
    q->isUseWeightDistanceBased = true;
    q->weightCurve = engine::AnimationCurve::Linear(0.5f, 1, 1, 0);  // full up to 0.5, none beyond 1
    for (auto& r : q->controllableBones) r.syncTypes = SyncTypes::Position;
    Node* head = visible->Find("Hips/Spine/Head");
    head->transform.SetPosition(head->transform.position() + Vec3(0, 0, 2));  // pushed 2 units away
    const Vec3 pushed = head->transform.position();
    invisible->Find("Hips/Leg")->transform.SetLocalPosition(Vec3(0.1f, -0.4f, 0));  // 0.1 away: followed fully
    q->Follow();
    EXPECT_LT(glm::distance(head->transform.position(), pushed), 1e-5f);
    EXPECT_LT(glm::distance(visible->Find("Hips/Leg")->transform.position(), invisible->Find("Hips/Leg")->transform.position()), 1e-5f);
    // A fixed weight moves a bone part of the way.
    q->isUseWeightDistanceBased = false;
    q->weight = 0.25f;
    q->Follow();
    EXPECT_NEAR(glm::distance(head->transform.position(), pushed), 0.5f, 1e-4f);
}

TEST_F(QAnimatorTest, InPlayTheStartRelinksMarkersAndEachPhysicsStepFollows) {
    q->Init();
    // A designer's choice on a marker in the scene survives the start.
    Node* vleg = visible->Find("Hips/Leg");
    vleg->GetScript<QBone>()->controllableBone.syncTypes = SyncTypes::Rotation;
    vleg->GetScript<QBone>()->Link(nullptr, -1);
    Frames(1);
    EXPECT_EQ(q->controllableBones[3].syncTypes, SyncTypes::Rotation);
    EXPECT_EQ(&vleg->GetScript<QBone>()->controllable(), &q->controllableBones[3]);

    invisible->Find("Hips")->transform.SetLocalPosition(Vec3(1, 1, 0));
    invisible->Find("Hips/Spine")->transform.SetLocalEulerAngles(Vec3(0, 0, 45));
    Frames(2);
    EXPECT_LT(glm::distance(visible->Find("Hips/Spine/Head")->transform.position(), invisible->Find("Hips/Spine/Head")->transform.position()), 1e-5f);
    // A bone switched off through its marker stays where other code puts it.
    Node* head = visible->Find("Hips/Spine/Head");
    head->GetScript<QBone>()->controllable().isControlledByAnimation = false;
    head->transform.SetLocalPosition(Vec3(0, 2, 0));
    Frames(2);
    EXPECT_EQ(head->transform.localPosition(), Vec3(0, 2, 0));
}

}  // namespace
