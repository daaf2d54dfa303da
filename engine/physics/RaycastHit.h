#pragma once
// What a ray cast found: the collider, where, and for mesh colliders which triangle and the
// texture coordinate there.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Collider;
class Node;
class Transform;
class Rigidbody;

struct RaycastHit {
    Ref<Collider> collider;
    Vec3 point{0};
    Vec3 normal{0};        // unit length, facing the ray
    float distance = 0;    // world units from the ray's origin
    Vec2 textureCoord{0};  // mesh colliders with texture coordinates: interpolated at the hit; else (0, 0)
    Vec3 barycentricCoordinate{0};
    int triangleIndex = -1;  // mesh colliders only

    // The collider's node; null when the collider is gone.
    Node* node() const;
    Transform* transform() const;
    // The rigid body on the collider's node or its nearest ancestor, if any.
    Rigidbody* rigidbody() const;
};

}  // namespace engine
