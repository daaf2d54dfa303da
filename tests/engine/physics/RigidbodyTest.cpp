#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestEngine.h"

using engine::Rigidbody;
using engine::Vec3;

namespace {

class RigidbodyTest : public testing_support::EngineTest {
protected:
    Rigidbody* Body(Vec3 pos) {
        engine::Node* n = AddNode("Body");
        n->transform.SetLocalPosition(pos);
        return n->AddScript<Rigidbody>();
    }
};

TEST_F(RigidbodyTest, GravityIsIntegratedOncePerFixedStep) {
    Rigidbody* b = Body({0, 100, 0});
    // One second at 60 frames per second is 50 fixed steps of 0.02 s.
    Frames(60);
    const int steps = 50;
    const double h = 0.02, g = 9.81;
    EXPECT_NEAR(b->velocity.y, -g * h * steps, 1e-3);
    // Semi-implicit Euler: y_n = y_0 - g h^2 n (n + 1) / 2.
    EXPECT_NEAR(b->transform().position().y, 100 - g * h * h * steps * (steps + 1) / 2, 1e-3);
    EXPECT_NEAR(b->transform().position().x, 0, 1e-6);
}

TEST_F(RigidbodyTest, KinematicBodiesAndBodiesWithoutGravity) {
    Rigidbody* kin = Body({0, 0, 0});
    kin->isKinematic = true;
    kin->velocity = {1, 0, 0};
    Rigidbody* floating = Body({0, 0, 0});
    floating->useGravity = false;
    floating->velocity = {2, 0, 0};
    Rigidbody* gone = Body({0, 0, 0});
    gone->SetEnabled(false);
    Frames(60);  // 50 steps
    EXPECT_EQ(kin->transform().position(), Vec3(0));
    EXPECT_NEAR(floating->transform().position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(floating->transform().position().y, 0, 1e-6f);
    EXPECT_EQ(gone->transform().position(), Vec3(0));
}

TEST_F(RigidbodyTest, ForcesDragAndGravitySetting) {
    engine::Physics::gravity = {0, 0, 0};
    Rigidbody* b = Body({0, 0, 0});
    b->mass = 2;
    b->AddForce({0, 0, 4}, engine::ForceMode::Impulse);  // 2 units/s at once
    EXPECT_EQ(b->velocity, Vec3(0, 0, 2));
    Frames(3);  // 2 steps at 1/60 (0.05 s >= 0.04)
    EXPECT_NEAR(b->transform().position().z, 0.08f, 1e-5f);
    b->drag = 10;  // each 0.02 s step keeps 1 - 10 * 0.02 of the velocity
    b->Integrate(0.02f, engine::Physics::gravity);
    b->Integrate(0.02f, engine::Physics::gravity);
    EXPECT_NEAR(b->velocity.z, 2 * 0.8f * 0.8f, 1e-5f);
    b->AddForce({0, 0, 1}, engine::ForceMode::Force);  // 0.5 units/s^2 for one step on 2 kg
    b->drag = 0;
    float before = b->velocity.z;
    b->Integrate(0.02f, engine::Physics::gravity);
    EXPECT_NEAR(b->velocity.z - before, 0.01f, 1e-6f);
    b->Integrate(0.02f, engine::Physics::gravity);  // the force lasted one step only
    EXPECT_NEAR(b->velocity.z - before, 0.01f, 1e-6f);
}

}  // namespace
