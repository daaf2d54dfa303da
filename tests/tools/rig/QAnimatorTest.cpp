// Skeleton sync: pairing two skeletons by bone paths (the name filter, the ignore list, the
// count check) and the follow of each physics step (full, by sync types, by a distance weight).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/anim/Animator.h"
#include "tools/rig/QAnimator.h"
#include "tools/rig/QBone.h"
#include "support/TestEngine.h"

namespace {
using engine::Node;
using engine::Vec3;

// One Rig node holds two equal skeletons and the QAnimator that links them. Init is left to the
// tests, because several change the trees or the settings first.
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
    // Reads the pairing as visible-side paths in record order, so a comparison checks the order as
    // well as the set.
    std::vector<std::string> PairedPaths() const {
        std::vector<std::string> out;
        for (auto& r : q->controllableBones) out.push_back(QAnimator::GetFullLocalName(r.tr.get(), visible));
        return out;
    }
    Node* invisible = nullptr;
    Node* visible = nullptr;
    QAnimator* q = nullptr;
};

// The root's own name does not enter a path: it is written as "root", which lets trees named
// Invisible and Visible give equal paths. A node outside the given root yields an empty string.
TEST_F(QAnimatorTest, PathsBelowARoot) {
    EXPECT_EQ(QAnimator::GetFullLocalName(visible, visible), "root");
    EXPECT_EQ(QAnimator::GetFullLocalName(visible->Find("Hips/Spine/Head"), visible), "root/Hips/Spine/Head");
    EXPECT_EQ(QAnimator::GetFullLocalName(invisible->Find("Hips"), visible), "");
}

// The Hat makes it 4 bones against 5, yet Init succeeds, since the name filter leaves out a path
// found on one side alone.
TEST_F(QAnimatorTest, InitPairsByPathAndMarksEveryVisibleBone) {
    AddNode("Hat", visible->Find("Hips/Spine/Head"));
    q->Init();
    ASSERT_TRUE(q->isInited) << log.Dump();
    EXPECT_EQ(PairedPaths(), (std::vector<std::string>{"root/Hips", "root/Hips/Spine", "root/Hips/Spine/Head", "root/Hips/Leg"}));
    for (auto& r : q->controllableBones) {
        EXPECT_EQ(r.animationBone->name(), r.tr->name());
        EXPECT_TRUE(r.animationBone->IsChildOf(invisible));
        EXPECT_TRUE(r.isControlledByAnimation);
        // 15 is all four sync bits: 1 position, 2 rotation, 4 scale, 8 active state.
        EXPECT_EQ(static_cast<int>(r.syncTypes), 15);
        ASSERT_NE(r.tr->GetScript<QBone>(), nullptr);
        // Compared by address: the marker must reach the record in controllableBones itself, so
        // that a change made through it is seen by the next step.
        EXPECT_EQ(&r.tr->GetScript<QBone>()->controllable(), &r);
    }
    EXPECT_EQ(visible->Find("Hips/Spine/Head/Hat")->GetScript<QBone>(), nullptr) << "the Hat has no partner: dropped";
    EXPECT_TRUE(q->invisibleBones.empty());
    EXPECT_TRUE(q->visibleBones.empty());
}

// Without the name filter the Hat is not dropped, so 4 against 5 fails. A failed Init must leave
// the earlier pairs and markers as they were, and clear isInited so that Follow does nothing.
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

// The Animator sits on the invisible Spine alone, yet the path it puts on the ignore list takes
// Spine out on both sides. Head goes too although it is not listed itself: the branch below an
// ignored bone is left out with it.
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
    // Expected results per flag value: 5 is 1 + 4, so position and scale; -1 has every bit set and
    // counts as all four.
    struct Case {
        int syncTypes;
        bool position, rotation, scale, active;
    };
    const Case cases[] = {{15, true, true, true, true}, {-1, true, true, true, true}, {5, true, false, true, false}, {8, false, false, false, true}, {2, false, true, false, false}};
    for (const Case& c : cases) {
        q->Init();
        Node* leg = invisible->Find("Hips/Leg");
        Node* vleg = visible->Find("Hips/Leg");
        // The visible Leg is put back to its start pose, because the cases share one rig and a
        // value copied by an earlier case would otherwise pass for a result of this one.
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
        // The two skeletons stand in the same place, so an uncopied position stays 0.3 away
        // (offsets 0.2, 0.1 and 0.2), far above the tolerance.
        EXPECT_EQ(glm::distance(vleg->transform.position(), leg->transform.position()) < 1e-5f, c.position) << what;
        // The absolute value is needed because q and -q are the same rotation. Left uncopied, the
        // 30 degrees give cos 15 = 0.966, below the limit.
        EXPECT_EQ(std::abs(glm::dot(vleg->transform.rotation(), leg->transform.rotation())) > 0.99999f, c.rotation) << what;
        EXPECT_EQ(vleg->transform.localScale() == Vec3(2), c.scale) << what;
        EXPECT_EQ(!vleg->activeSelf(), c.active) << what;
        // -1 is not kept: the step rewrites it in the record as 15.
        if (c.syncTypes == -1) {
            EXPECT_EQ(static_cast<int>(q->controllableBones[0].syncTypes), 15);
        }
    }
}

TEST_F(QAnimatorTest, ADistanceWeightLeavesABonePushedFarAwayInPlace) {
    q->Init();
    q->isUseWeight = true;
    q->isUseWeightDistanceBased = true;
    // Head at distance 2 gets weight 0, as the curve holds its end value past 1; Leg at distance
    // 0.1 gets weight 1.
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
    // Head is still 2 units off, so a quarter of the way is the 0.5 expected below.
    q->weight = 0.25f;
    q->Follow();
    EXPECT_NEAR(glm::distance(head->transform.position(), pushed), 0.5f, 1e-4f);
}

TEST_F(QAnimatorTest, InPlayTheStartRelinksMarkersAndEachPhysicsStepFollows) {
    q->Init();
    // A designer's choice on a marker in the scene survives the start.
    Node* vleg = visible->Find("Hips/Leg");
    // The choice is written to the marker's own copy of the record, and Link(nullptr, -1) then
    // cuts its tie to the QAnimator, so the start has to find the choice on the marker.
    vleg->GetScript<QBone>()->controllableBone.syncTypes = SyncTypes::Rotation;
    vleg->GetScript<QBone>()->Link(nullptr, -1);
    Frames(1);
    // Record 3 is the Leg. The start must carry the marker's setting into the record and also
    // point the marker at it; doing just the second would lose the choice.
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

// Follow moves the bones of a level together and keeps world poses between steps; whatever it
// meets, every bone must end bit for bit where the plain bone-by-bone step puts it. Two equal
// rigs, one stepped each way, through the modes, mixed sync types, a bone let go, outside
// moves between steps, a re-parented bone, a partner switched off and records out of order.
TEST_F(QAnimatorTest, TheFollowStepGivesExactlyWhatTheBoneByBoneStepGives) {
    struct Rig {
        Node* invisible;
        Node* visible;
        QAnimator* q;
    };
    // Both sides get a chain of four arms below Spine, which makes 4 + 4 = 8 records, in the order
    // Hips, Spine, Head, Arm0 to Arm3, Leg.
    auto make = [&](const std::string& name) {
        Node* top = AddNode(name);
        Rig r{Skeleton("Invisible", top), Skeleton("Visible", top), top->AddScript<QAnimator>()};
        for (Node* side : {r.invisible, r.visible}) {
            Node* n = side->Find("Hips/Spine");
            for (int i = 0; i < 4; ++i) {
                n = AddNode("Arm" + std::to_string(i), n);
                n->transform.SetLocalPosition(Vec3(0.2f, 0.05f * static_cast<float>(i), 0.01f));
                n->transform.SetLocalEulerAngles(Vec3(3.0f * static_cast<float>(i), 10, 5));
            }
        }
        r.visible->transform.SetLocalScale(Vec3(1, 1.5f, 0.75f));  // non-uniform: the inverse must be the general one
        r.visible->transform.SetLocalPosition(Vec3(2, 0, 1));
        r.q->invisibleRoot = engine::Ref<Node>(r.invisible);
        r.q->visibleRoot = engine::Ref<Node>(r.visible);
        r.q->Init();
        return r;
    };
    Rig planned = make("Planned"), plain = make("Plain");
    ASSERT_TRUE(planned.q->isInited && plain.q->isInited) << log.Dump();
    ASSERT_EQ(planned.q->controllableBones.size(), 8u);
    // Both rigs get the same changes in the same order, so a difference can come from the step
    // alone.
    auto both = [&](auto&& change) {
        change(planned);
        change(plain);
    };
    // memcmp is stricter than ==: it also tells 0 from -0, which == calls equal. syncTypes is
    // compared too because a step can rewrite it.
    auto same = [&](const std::string& when) {
        for (size_t i = 0; i < planned.q->controllableBones.size(); ++i) {
            const engine::Transform& a = planned.q->controllableBones[i].tr->transform;
            const engine::Transform& b = plain.q->controllableBones[i].tr->transform;
            const Vec3 pa = a.localPosition(), pb = b.localPosition(), sa = a.localScale(), sb = b.localScale();
            const engine::Quat ra = a.localRotation(), rb = b.localRotation();
            EXPECT_TRUE(std::memcmp(&pa, &pb, sizeof pa) == 0 && std::memcmp(&ra, &rb, sizeof ra) == 0 && std::memcmp(&sa, &sb, sizeof sa) == 0)
                << when << ", bone " << i << " " << a.node().name();
            EXPECT_EQ(planned.q->controllableBones[i].syncTypes, plain.q->controllableBones[i].syncTypes) << when;
            EXPECT_EQ(a.node().activeSelf(), b.node().activeSelf()) << when;
        }
    };
    // In record order: Spine gets -1, Arm2 gets 0 (nothing copied), and Arm3 has all bits but is
    // let go below through its flag.
    const int syncs[] = {15, -1, 5, 2, 7, 0, 15, 3};
    both([&](Rig& r) {
        for (size_t i = 0; i < r.q->controllableBones.size(); ++i) r.q->controllableBones[i].syncTypes = static_cast<SyncTypes>(syncs[i]);
        r.q->controllableBones[6].isControlledByAnimation = false;
        // The fixed weight serves mode 1 and the curve mode 2, falling from 1 at distance 0 to 0.1
        // at distance 1.5.
        r.q->weight = 0.4f;
        r.q->weightCurve = engine::AnimationCurve::Linear(0, 1, 1.5f, 0.1f);
    });
    // Kept outside run so that the count goes on from call to call and the poses keep changing. At
    // step 2, for example, Spine turns to (14, 6, -10) and Arm1 has an x scale of 1.02.
    int step = 0;
    auto run = [&](int steps, const std::string& what) {
        for (int i = 0; i < steps; ++i, ++step) {
            both([&](Rig& r) {
                const float a = static_cast<float>(step);
                r.invisible->Find("Hips")->transform.SetLocalPosition(Vec3(0.1f * std::sin(a), 1, 0.05f * a));
                r.invisible->Find("Hips/Spine")->transform.SetLocalEulerAngles(Vec3(7 * a, 3 * a, -5 * a));
                r.invisible->Find("Hips/Spine/Arm0/Arm1")->transform.SetLocalScale(Vec3(1 + 0.01f * a, 1, 1));
            });
            planned.q->Follow();
            plain.q->FollowInOrder();
            same(what + ", step " + std::to_string(step));
        }
    };
    // Mode 0 copies fully, mode 1 uses the fixed weight and mode 2 the distance curve.
    for (int mode = 0; mode < 3; ++mode) {
        both([&](Rig& r) {
            r.q->isUseWeight = mode > 0;
            r.q->isUseWeightDistanceBased = mode == 2;
        });
        const std::string what = "mode " + std::to_string(mode);
        run(3, what);
        // Moves from outside between steps: the visible root, one bone's own pose.
        both([&](Rig& r) { r.visible->transform.SetLocalEulerAngles(Vec3(0, 20.0f * static_cast<float>(mode + 1), 0)); });
        run(2, what + " after the root moved");
        // A pose kept from the step before is out of date here, and the next step must notice it.
        both([&](Rig& r) { r.visible->Find("Hips/Spine")->transform.SetLocalPosition(Vec3(0.3f, 0.2f, 0)); });
        run(2, what + " after a bone moved");
    }
    // A bone re-parented between steps (its record then sits below a bone it was beside).
    both([&](Rig& r) { r.visible->Find("Hips/Leg")->SetParent(r.visible->Find("Hips/Spine/Head")); });
    run(2, "after a re-parent");
    // A partner switched off (that step turns the bone off), then the records out of order.
    both([&](Rig& r) {
        // Arm2 had sync value 0, so without this reset its visible bone would ignore the
        // switch-off.
        for (auto& rec : r.q->controllableBones) rec.syncTypes = static_cast<SyncTypes>(kAllSyncTypes);
        r.invisible->Find("Hips/Spine/Arm0/Arm1/Arm2")->SetActive(false);
    });
    run(2, "a partner off");
    // Head and Hips trade places, so children come before their parent in the list, and moving
    // Hips afterwards shifts bones already placed.
    both([&](Rig& r) { std::swap(r.q->controllableBones[0], r.q->controllableBones[2]); });
    run(2, "records out of order");
}

}  // namespace
