#pragma once
// A bounding volume hierarchy over boxes: the broad phase for colliders in the world and for
// the triangles of a mesh collider. Built top-down with binned surface-area splits; boxes that
// move are refitted in place, and the tree is rebuilt when its owner decides it has worn out.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/physics/Bounds.h"

namespace engine {

class Bvh {
public:
    struct Node {
        Vec3 min;
        uint32_t first;  // leaf: first slot in items(); inner: index of the left child (right = first + 1)
        Vec3 max;
        uint32_t count;  // items in a leaf; 0 for an inner node
    };

    // Ray in the tree's space; invDir holds 1/direction per axis (never infinite, see MakeInvDir).
    struct RayQuery {
        Vec3 origin;
        Vec3 invDir;
    };
    static Vec3 MakeInvDir(Vec3 dir);

    void Build(std::span<const Bounds> boxes, int maxLeafSize = 4);
    // Recomputes every node's box from new item boxes, keeping the topology.
    void Refit(std::span<const Bounds> boxes);
    void Clear() {
        nodes_.clear();
        items_.clear();
    }

    bool empty() const { return nodes_.empty(); }
    Bounds bounds() const { return empty() ? Bounds{} : Bounds{nodes_[0].min, nodes_[0].max}; }
    const std::vector<Node>& nodes() const { return nodes_; }
    // Item indices in leaf order.
    const std::vector<uint32_t>& items() const { return items_; }

    // Slab test; the entry distance (clamped to 0) when the box is hit within [0, maxT].
    static bool HitBox(const RayQuery& r, const Vec3& mn, const Vec3& mx, float maxT, float& tEnter) {
        float tx1 = (mn.x - r.origin.x) * r.invDir.x, tx2 = (mx.x - r.origin.x) * r.invDir.x;
        float ty1 = (mn.y - r.origin.y) * r.invDir.y, ty2 = (mx.y - r.origin.y) * r.invDir.y;
        float tz1 = (mn.z - r.origin.z) * r.invDir.z, tz2 = (mx.z - r.origin.z) * r.invDir.z;
        float tmin = std::max(std::max(std::min(tx1, tx2), std::min(ty1, ty2)), std::max(std::min(tz1, tz2), 0.0f));
        float tmax = std::min(std::min(std::max(tx1, tx2), std::max(ty1, ty2)), std::min(std::max(tz1, tz2), maxT));
        tEnter = tmin;
        return tmin <= tmax;
    }

    // Visits leaves whose boxes the ray enters before maxT, nearest box first. For each item the
    // visitor gets (slot in items(), maxT&) and may shrink maxT to prune farther boxes.
    template <typename Visit>
    void Raycast(const RayQuery& r, float maxT, Visit&& visit) const {
        if (nodes_.empty()) return;
        float t0;
        if (!HitBox(r, nodes_[0].min, nodes_[0].max, maxT, t0)) return;
        struct Entry {
            uint32_t node;
            float t;
        };
        Entry stack[64];
        int sp = 0;
        stack[sp++] = {0, t0};
        while (sp > 0) {
            Entry e = stack[--sp];
            if (e.t > maxT) continue;
            const Node* n = &nodes_[e.node];
            for (;;) {
                if (n->count > 0) {
                    for (uint32_t i = 0; i < n->count; ++i) visit(n->first + i, maxT);
                    break;
                }
                uint32_t a = n->first, b = n->first + 1;
                float ta, tb;
                bool ha = HitBox(r, nodes_[a].min, nodes_[a].max, maxT, ta);
                bool hb = HitBox(r, nodes_[b].min, nodes_[b].max, maxT, tb);
                if (ha && hb) {
                    if (tb < ta) {
                        std::swap(a, b);
                        std::swap(ta, tb);
                    }
                    if (sp < 64) stack[sp++] = {b, tb};
                    n = &nodes_[a];
                } else if (ha) {
                    n = &nodes_[a];
                } else if (hb) {
                    n = &nodes_[b];
                } else {
                    break;
                }
            }
        }
    }

private:
    void BuildNode(std::span<const Bounds> boxes, const std::vector<Vec3>& centroids, uint32_t node, uint32_t begin, uint32_t end,
                   int maxLeafSize, int depth);

    std::vector<Node> nodes_;
    std::vector<uint32_t> items_;
};

}  // namespace engine
