/*
 * Integrates a body's motion without collision response. AddForce and AddTorque either store a
 * push for the next step or change the velocity at once; Integrate then applies and clears the
 * stored sums, damps the velocities and moves the transform. The body joins the current physics
 * world when enabled and leaves it when disabled or destroyed, and the world calls Integrate.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(Rigidbody)

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("velocity", &Rigidbody::velocity)
        .Field("angularVelocity", &Rigidbody::angularVelocity);
}

Rigidbody::~Rigidbody() {
    if (world_) world_->Remove(*this);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->Remove(*this);
}

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
    // A mass of zero or less gives an inverse of 0, so impulses and forces do nothing instead of
    // dividing by zero.
    float invMass = mass > 0 ? 1.0f / mass : 0.0f;
    switch (mode) {
        case ForceMode::Force:
            force_ += f;
            break;
        case ForceMode::Acceleration:
            // Integrate divides by the mass again: with mass 2 an acceleration of 3 is stored as 6
            // and comes out as 3.
            force_ += f * mass;
            break;
        case ForceMode::Impulse:
            velocity += f * invMass;
            break;
        case ForceMode::VelocityChange:
            velocity += f;
            break;
    }
}

void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
    // A unit inertia tensor: enough for spinning props, nothing here collides.
    float invMass = mass > 0 ? 1.0f / mass : 0.0f;
    switch (mode) {
        case ForceMode::Force:
            torque_ += t;
            break;
        case ForceMode::Acceleration:
            torque_ += t * mass;
            break;
        case ForceMode::Impulse:
            angularVelocity += t * invMass;
            break;
        case ForceMode::VelocityChange:
            angularVelocity += t;
            break;
    }
}

Vec3 Rigidbody::position() const { return transform().position(); }
Quat Rigidbody::rotation() const { return transform().rotation(); }
void Rigidbody::MovePosition(Vec3 p) { transform().SetPosition(p); }
void Rigidbody::MoveRotation(Quat q) { transform().SetRotation(q); }

void Rigidbody::Integrate(float dt, Vec3 gravity) {
    if (isKinematic) {
        // Pushes collected while kinematic are dropped, so they don't all act at once when the
        // body is released.
        force_ = torque_ = Vec3(0);
        return;
    }
    float invMass = mass > 0 ? 1.0f / mass : 0.0f;
    // Velocity changes before position does. From rest, without drag and with dt 0.02, gravity of
    // -9.81 gives -0.1962 units per second and a first move of -0.003924.
    if (useGravity) velocity += gravity * dt;
    velocity += force_ * invMass * dt;
    angularVelocity += torque_ * invMass * dt;
    force_ = torque_ = Vec3(0);
    // The clamp keeps strong drag from reversing the motion: drag 60 at dt 0.02 gives 1 - 1.2,
    // which becomes 0 and stops the body.
    velocity *= std::max(0.0f, 1.0f - drag * dt);
    angularVelocity *= std::max(0.0f, 1.0f - angularDrag * dt);
    Transform& tr = transform();
    if (velocity != Vec3(0)) tr.SetPosition(tr.position() + velocity * dt);
    float w = glm::length(angularVelocity);
    // Multiplying from the left turns about world axes. The w > 0 test guards the division, and
    // normalizing keeps rounding errors from building up over many steps.
    if (w > 0) tr.SetRotation(glm::normalize(glm::angleAxis(w * dt, angularVelocity / w) * tr.rotation()));
}

}  // namespace engine
