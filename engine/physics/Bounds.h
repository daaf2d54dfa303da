/*
 * Gathers points and boxes into one enclosing box, then measures it or carries it into another
 * space. The default corners sit at opposite float extremes, so the first thing encapsulated
 * replaces both. SurfaceArea and Transformed test for empty first, since arithmetic on those
 * extremes would overflow.
 */
#pragma once
// An axis-aligned box, min/max corners. An empty box has min > max and hits nothing.
#include <limits>

#include "engine/core/Math.h"

namespace engine {

struct Bounds {
    Vec3 min{std::numeric_limits<float>::max()};
    Vec3 max{-std::numeric_limits<float>::max()};

    Bounds() = default;
    Bounds(Vec3 mn, Vec3 mx) : min(mn), max(mx) {}
    static Bounds FromCenterSize(Vec3 c, Vec3 size) { return {c - size * 0.5f, c + size * 0.5f}; }

    // A box with min equal to max is a single point, not empty.
    bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    void Encapsulate(Vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void Encapsulate(const Bounds& b) {
        min = glm::min(min, b.min);
        max = glm::max(max, b.max);
    }
    bool Contains(Vec3 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z; }
    float SurfaceArea() const {
        if (empty()) return 0;
        Vec3 d = max - min;
        return 2 * (d.x * d.y + d.y * d.z + d.z * d.x);
    }
    // The world box around this local box under an affine matrix.
    Bounds Transformed(const Mat4& m) const {
        if (empty()) return {};
        Vec3 c = Vec3(m * Vec4(center(), 1));
        Vec3 e = extents();
        // Absolute values give the farthest reach along each world axis: half extents (1, 1, 1)
        // turned 45 degrees about z reach 0.707 + 0.707 = 1.414 in x and y.
        Vec3 w{std::fabs(m[0][0]) * e.x + std::fabs(m[1][0]) * e.y + std::fabs(m[2][0]) * e.z,
               std::fabs(m[0][1]) * e.x + std::fabs(m[1][1]) * e.y + std::fabs(m[2][1]) * e.z,
               std::fabs(m[0][2]) * e.x + std::fabs(m[1][2]) * e.y + std::fabs(m[2][2]) * e.z};
        return {c - w, c + w};
    }
};

}  // namespace engine
