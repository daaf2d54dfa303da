/*
 * Checks the ways the camera can move: following a target, returning to the recorded default pose,
 * jumping at once, and a timed glide. Following is driven by isMove and closes a share of the gap
 * each frame; the glide runs beside it without touching isMove. Start-up records the camera's own
 * pose and speed as defaults, so the fixture sets the fields before the node enters the scene.
 * Expected positions assume frames of 1/60 s.
 */
#include "game/fx/CameraMover.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/TestEngine.h"

using engine::Vec3;

namespace {

struct MoverSetup {
    bool isAlwaysMoving = true;
    float smooth = 1;
    float reachDistance = 0.05f;
};

}  // namespace

class CameraMoverTest : public testing_support::EngineTest {
protected:
    // The camera at the origin looking along +Z, with a mover configured before creation.
    CameraMover* MakeMover(MoverSetup s = {}, engine::Node* defaultView = nullptr) {
        auto cam = std::make_unique<engine::Node>("Main Camera");
        cam->SetTag("MainCamera");
        auto* m = cam->AddScript<CameraMover>();
        m->isAlwaysMoving = s.isAlwaysMoving;
        m->smooth = s.smooth;
        m->reachDistance = s.reachDistance;
        m->defaultViewTr = defaultView;
        // Start-up runs here and copies smooth and the camera's pose into the defaults; values set
        // later would miss that.
        camNode = eng->AddToScene(std::move(cam), scene);
        return m;
    }
    engine::Node* View(const std::string& name, Vec3 p, Vec3 euler = Vec3(0)) {
        auto* n = AddNode(name);
        n->transform.SetPosition(p);
        n->transform.SetEulerAngles(euler);
        return n;
    }
    Vec3 CamPos() const { return camNode->transform.position(); }

    engine::Node* camNode = nullptr;
};

TEST_F(CameraMoverTest, StartUpRecordsTheCamerasOwnPoseAndStaysStill) {
    auto* view = View("Start", Vec3(5, 5, 5));
    auto cam = std::make_unique<engine::Node>("Main Camera");
    cam->transform.SetPosition(Vec3(1, 2, 3));
    auto* m = cam->AddScript<CameraMover>();
    m->smooth = 4;
    m->defaultViewTr = view;
    camNode = eng->AddToScene(std::move(cam), scene);

    EXPECT_EQ(CameraMover::Instance(), m);
    // The default view becomes the current target, but the camera does not go there until a move
    // is asked for.
    EXPECT_EQ(m->currentTarget.get(), view);
    EXPECT_FLOAT_EQ(m->defaultSmooth, 4);
    EXPECT_EQ(m->defaultPosition, Vec3(1, 2, 3));
    Frames(30);
    EXPECT_FALSE(m->isMove);
    EXPECT_EQ(CamPos(), Vec3(1, 2, 3));
}

// The camera approaches exponentially: each frame closes clamp(dt * speed) of the gap.
TEST_F(CameraMoverTest, FollowsTargetWithTheGivenSpeed) {
    struct Case {
        const char* name;
        float speed;
        float defaultSmooth;
        float expectedFactor;  // per frame at dt 1/60
    };
    // The factor is speed / 60 clamped to 0..1: 250 gives about 4.2, so 1, and 2.5 gives about
    // 0.042. A speed of exactly -1 selects the default, here 3 / 60 = 0.05. Other negatives clamp
    // to 0 and leave the camera where it is.
    const Case cases[] = {
        {"fast viewpoint", 250, 1, 1}, {"slow viewpoint", 2.5f, 1, 2.5f / 60}, {"default speed", -1, 3, 3.0f / 60},
        {"zero speed stays", 0, 1, 0}, {"other negative stays", -2, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mover is a singleton, so one left from the previous case would make the new one
        // destroy itself.
        TearDown();
        SetUp();
        auto* m = MakeMover({.smooth = c.defaultSmooth});
        auto* target = View("Target", Vec3(0, 0, 10), Vec3(0, 90, 0));
        Frames(1);
        m->SetAndMoveToTarget(target, false, c.speed);
        const int n = 12;
        Frames(n);
        // A factor f leaves (1 - f) of the gap per frame, so 12 frames leave (1 - f)^12 of 10
        // units. At speed 2.5 that is about 6.0, putting the camera near z = 4.0.
        float expected = 10.0f * (1.0f - std::pow(1.0f - c.expectedFactor, static_cast<float>(n)));
        EXPECT_NEAR(CamPos().z, expected, 1e-3f);
        // Stays true even when the camera has landed, because isAlwaysMoving is on by default in
        // this setup.
        EXPECT_TRUE(m->isMove);
        if (c.expectedFactor == 1) { EXPECT_LT(engine::math::Angle(camNode->transform.rotation(), target->transform.rotation()), 0.01f); }
    }
}

TEST_F(CameraMoverTest, FastSpeedLandsInOneFrame) {
    MakeMover();
    auto* target = View("Target", Vec3(3, -2, 7), Vec3(10, 45, 0));
    Frames(1);
    CameraMover::Instance()->SetAndMoveToTarget(target, false, 250);
    Frames(1);
    EXPECT_NEAR(engine::math::Distance(CamPos(), target->transform.position()), 0, 1e-5f);
}

TEST_F(CameraMoverTest, ChangeDefaultSpeedAffectsOnlyLaterDefaultCalls) {
    auto* m = MakeMover({.smooth = 2});
    auto* a = View("A", Vec3(0, 0, 10));
    m->SetAndMoveToTarget(a, false, -1);
    // Changes the stored default and not the speed in use, so smooth stays 2 until a later call
    // passes -1 and picks up 6.
    m->ChangeDefaultSpeed(6);
    EXPECT_FLOAT_EQ(m->smooth, 2);  // the move in progress keeps its speed
    m->SetAndMoveToTarget(a, false, 5);
    EXPECT_FLOAT_EQ(m->smooth, 5);
    m->SetAndMoveToTarget(a, false, -1);
    EXPECT_FLOAT_EQ(m->smooth, 6);
}

// Targets count as reached when the squared distance drops below reachDistance, so with 0.05
// the camera stops short at about 0.22 units.
TEST_F(CameraMoverTest, TargetArrivalComparesSquaredDistance) {
    auto* m = MakeMover({.isAlwaysMoving = false});
    auto* target = View("Target", Vec3(0, 0, 10));
    Frames(1);
    m->SetAndMoveToTarget(target, false, 2.5f);
    ASSERT_TRUE(eng->RunUntil([&] { return !m->isMove; }, 2000));
    float d = engine::math::Distance(CamPos(), target->transform.position());
    EXPECT_LT(d, std::sqrt(0.05f));
    // The last step began at a gap of at least sqrt(0.05), about 0.224, and left 1 - 2.5 / 60 of
    // it. The camera therefore stops no closer than about 0.214.
    EXPECT_GE(d, std::sqrt(0.05f) * (1 - 2.5f / 60) - 1e-4f);
    Vec3 stopped = CamPos();
    Frames(10);
    EXPECT_EQ(CamPos(), stopped);
}

// The default pose compares the plain distance: it is reached only within 0.05 units.
TEST_F(CameraMoverTest, DefaultPoseArrivalComparesPlainDistance) {
    auto* m = MakeMover({.isAlwaysMoving = false});
    auto* target = View("Target", Vec3(0, 0, 10));
    Frames(1);
    m->SetAndMoveToTarget(target, false, 250);
    // At speed 250 the camera lands in one frame; the second gives the mover time to notice the
    // arrival and clear isMove.
    Frames(2);
    ASSERT_FALSE(m->isMove);
    // MoveAtDefaultPosition takes no speed and uses the one set last, so this call comes first
    // just to set it.
    m->SetAndMoveToTarget(target, false, 2.5f);  // speed for the way back
    m->MoveAtDefaultPosition();
    ASSERT_TRUE(eng->RunUntil([&] { return !m->isMove; }, 4000));
    float d = engine::math::Distance(CamPos(), m->defaultPosition);
    EXPECT_LE(d, 0.05f);
    // The same reasoning as for a target, but with a plain distance of 0.05: one last step leaves
    // at least about 0.048.
    EXPECT_GT(d, 0.05f * (1 - 2.5f / 60) - 1e-4f);
}

TEST_F(CameraMoverTest, NoTargetEndsTheMoveWithoutMoving) {
    auto* m = MakeMover();
    auto* target = View("Target", Vec3(0, 0, 10));
    Frames(1);
    m->SetAndMoveToTarget(target, false, 2.5f);
    Frames(5);
    Vec3 here = CamPos();
    m->SetAndMoveToTarget(nullptr, false, -1);
    // A null target still starts a move; the next frame finds nothing to follow and ends it.
    EXPECT_TRUE(m->isMove);
    Frames(1);
    EXPECT_FALSE(m->isMove);
    EXPECT_EQ(CamPos(), here);

    // The way back to the default pose needs a target as well.
    m->MoveAtDefaultPosition();
    Frames(1);
    EXPECT_FALSE(m->isMove);
    EXPECT_EQ(CamPos(), here);
}

TEST_F(CameraMoverTest, TargetDestroyedWhileFollowingEndsTheMove) {
    auto* m = MakeMover();
    auto* target = View("Target", Vec3(0, 0, 10));
    m->SetAndMoveToTarget(target, false, 2.5f);
    Frames(3);
    engine::Destroy(target);
    // The target is destroyed at the end of this frame, which may still move the camera, so the
    // resting position is read afterwards.
    Frames(1);
    Vec3 here = CamPos();
    Frames(2);
    EXPECT_FALSE(m->isMove);
    EXPECT_EQ(CamPos(), here);
}

TEST_F(CameraMoverTest, AlwaysMovingFollowsAMovingTarget) {
    auto* m = MakeMover({.isAlwaysMoving = true});
    auto* target = View("Target", Vec3(0, 0, 0));
    m->SetAndMoveToTarget(target, false, 250);
    for (int i = 1; i <= 120; ++i) {
        // Speed 250 closes the whole gap within a frame, so the camera has no lag although the
        // target moves 0.1 units before each one.
        target->transform.SetPosition(Vec3(0.1f * i, 0, 0));
        Frames(1);
        ASSERT_TRUE(m->isMove);
        ASSERT_NEAR(CamPos().x, 0.1f * i, 1e-4f);
    }
}

TEST_F(CameraMoverTest, InstantMoveIsOnTheTargetBeforeTheCallReturns) {
    auto* m = MakeMover();
    auto* target = View("Target", Vec3(4, 5, 6), Vec3(0, 30, 0));
    m->SetAndMoveToTarget(target, true, 2.5f);
    EXPECT_EQ(CamPos(), Vec3(4, 5, 6));
    EXPECT_LT(engine::math::Angle(camNode->transform.rotation(), target->transform.rotation()), 0.01f);
    // The jump does not end the move: the camera keeps following the target from here.
    EXPECT_TRUE(m->isMove);
}

TEST_F(CameraMoverTest, SetAsDefaultPositionPlacesTheCameraAndRecordsThePose) {
    auto* m = MakeMover();
    auto* view = View("View", Vec3(1, 1, 1), Vec3(0, 90, 0));
    m->SetAsDefaultPosition(view);
    EXPECT_EQ(CamPos(), Vec3(1, 1, 1));
    EXPECT_EQ(m->defaultPosition, Vec3(1, 1, 1));
    EXPECT_LT(engine::math::Angle(m->defaultRotation, view->transform.rotation()), 0.01f);
}

TEST_F(CameraMoverTest, GlideTakesOneSecondAndReadsTheDestinationEachFrame) {
    auto* m = MakeMover();
    auto* dest = View("Dest", Vec3(0, 0, 6), Vec3(0, 90, 0));
    Frames(1);
    m->SetAndMoveToNewPosition(dest);
    // The first step runs inside the call.
    EXPECT_NEAR(CamPos().z, 6.0f / 60, 1e-4f);
    // With the step made inside the call this is step 30 of 60, half of the 6 units.
    Frames(29);
    EXPECT_NEAR(CamPos().z, 3.0f, 1e-3f);
    EXPECT_FALSE(m->isMove);  // the glide is not a follow move
    dest->transform.SetPosition(Vec3(0, 0, 12));
    Frames(1);
    // Step 31 of 60 towards the new destination gives 12 * 31 / 60 = 6.2. The glide interpolates
    // from its starting pose to wherever the destination is now, so the camera jumps ahead when it
    // moves.
    EXPECT_NEAR(CamPos().z, 12.0f * 31 / 60, 1e-3f);
    Frames(40);
    EXPECT_NEAR(CamPos().z, 12.0f, 1e-4f);
    EXPECT_LT(engine::math::Angle(camNode->transform.rotation(), dest->transform.rotation()), 0.05f);
    // Ended: moving the destination no longer drags the camera.
    dest->transform.SetPosition(Vec3(0, 0, 20));
    Frames(5);
    EXPECT_NEAR(CamPos().z, 12.0f, 1e-4f);
}

TEST_F(CameraMoverTest, DisableHaltsFollowingAndEndsTheGlideEnableResumes) {
    auto* m = MakeMover();
    auto* target = View("Target", Vec3(0, 0, 10));
    auto* dest = View("Dest", Vec3(10, 0, 0));
    Frames(1);
    m->SetAndMoveToTarget(target, false, 2.5f);
    // Both movements now act on the camera: following pulls x towards 0 and the glide pushes it
    // towards 10. The direction of x after Enable() therefore tells which one survived.
    m->SetAndMoveToNewPosition(dest);
    Frames(10);
    m->Disable();
    EXPECT_FALSE(camNode->activeSelf());
    Vec3 here = CamPos();
    Frames(30);
    EXPECT_EQ(CamPos(), here);
    // Enable() below is reached through Instance(), which works because an inactive mover is still
    // returned.
    EXPECT_EQ(CameraMover::Instance(), m);  // still the stored instance while inactive

    CameraMover::Instance()->Enable();
    EXPECT_TRUE(camNode->activeSelf());
    EXPECT_TRUE(m->isMove);
    Frames(1);
    // Following resumes from its state (towards x = 0); the ended glide would have pushed x up.
    EXPECT_GT(CamPos().z, here.z);
    EXPECT_LT(CamPos().x, here.x);
}

TEST_F(CameraMoverTest, SecondMoverDestroysItsNodeSilently) {
    auto* m = MakeMover();
    auto* other = AddNode("Other Camera");
    other->AddScript<CameraMover>();
    Frames(1);
    EXPECT_EQ(CameraMover::Instance(), m);
    EXPECT_EQ(eng->FindNode("Other Camera"), nullptr);
    // Unlike the location manager, a duplicate mover goes without the singleton log line.
    EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "caused by one singleton instance"));
}
