#pragma once
// A body moved by the physics step: gravity, drag, forces and velocities integrated every
// fixed step (0.02 s of game time) with semi-implicit Euler. There is no collision response:
// bodies pass through colliders. A kinematic body is moved only by its owner.
#include "engine/core/TypeInfo.h"
#include "engine/core/Math.h"
#include "engine/core/Script.h"

namespace engine {

class PhysicsWorld;

enum class ForceMode {
    Force = 0,           // mass * distance / time^2, spread over the next step
    Acceleration = 1,    // distance / time^2, ignores mass
    Impulse = 2,         // mass * distance / time, at once
    VelocityChange = 3,  // distance / time, at once, ignores mass
};

class Rigidbody : public Script {
    ENGINE_SCRIPT(Rigidbody)
public:
    ~Rigidbody() override;

    float mass = 1;             // kg; forces divide by it
    float drag = 0;             // 1/s; velocity shrinks by drag * dt each step
    float angularDrag = 0.05f;  // 1/s
    bool useGravity = true;
    bool isKinematic = false;
    Vec3 velocity{0};         // world units per second
    Vec3 angularVelocity{0};  // radians per second, world axes

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    Vec3 position() const;
    Quat rotation() const;
    void MovePosition(Vec3 p);
    void MoveRotation(Quat q);

    // One fixed step of dt seconds; the physics world calls it.
    void Integrate(float dt, Vec3 gravity);

    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeBuilder<Rigidbody>& t);

private:
    friend class PhysicsWorld;
    Vec3 force_{0}, torque_{0};
    int worldSlot_ = -1;
    PhysicsWorld* world_ = nullptr;
};

}  // namespace engine
