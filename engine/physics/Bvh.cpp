/*
 * Arranges box indices into a binary tree of enclosing boxes. Build makes the root, BuildNode
 * splits ranges of items_ recursively, and Refit later recomputes the node boxes without changing
 * the tree's shape. A leaf stores the start and count of its range in items_; an inner node has
 * count 0 and stores the index of its left child, with the right child directly after it. Boxes
 * are referred to by index, so Refit needs them in the order Build saw.
 */
#include "engine/physics/Bvh.h"

#include <algorithm>

namespace engine {
namespace {
constexpr int kBins = 12;
constexpr int kMaxDepth = 56;  // the traversal stack holds 64 entries
}  // namespace

Vec3 Bvh::MakeInvDir(Vec3 d) {
    // A zero component would give inf and then 0 * inf = NaN in the slab test; a huge finite
    // value keeps the test exact for rays lying in a slab's plane.
    auto inv = [](float v) { return 1.0f / (std::fabs(v) < 1e-20f ? std::copysign(1e-20f, v) : v); };
    // A component of 0 becomes 1e20 and -0 becomes -1e20, so the sign survives.
    return {inv(d.x), inv(d.y), inv(d.z)};
}

void Bvh::Build(std::span<const Bounds> boxes, int maxLeafSize) {
    nodes_.clear();
    items_.resize(boxes.size());
    if (boxes.empty()) return;
    std::vector<Vec3> centroids(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        items_[i] = static_cast<uint32_t>(i);
        centroids[i] = boxes[i].center();
    }
    // A binary tree whose leaves each hold at least one item has at most 2n - 1 nodes: 5 boxes
    // need 9 at most.
    nodes_.reserve(boxes.size() * 2);
    nodes_.push_back({});
    BuildNode(boxes, centroids, 0, 0, static_cast<uint32_t>(boxes.size()), std::max(1, maxLeafSize), 0);
}

void Bvh::BuildNode(std::span<const Bounds> boxes, const std::vector<Vec3>& centroids, uint32_t node, uint32_t begin, uint32_t end,
                    int maxLeafSize, int depth) {
    Bounds box, cbox;
    for (uint32_t i = begin; i < end; ++i) {
        box.Encapsulate(boxes[items_[i]]);
        cbox.Encapsulate(centroids[items_[i]]);
    }
    auto makeLeaf = [&] { nodes_[node] = {box.min, begin, box.max, end - begin}; };
    uint32_t n = end - begin;
    // At the depth limit the node becomes a leaf however many items it still holds.
    if (n <= static_cast<uint32_t>(maxLeafSize) || depth >= kMaxDepth) return makeLeaf();

    // Binned surface-area split along the widest centroid axis.
    Vec3 ext = cbox.size();
    int axis = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
    float lo = cbox.min[axis], width = ext[axis];
    uint32_t mid;
    if (width <= 0) {
        mid = begin + n / 2;  // every centroid in one spot: split by count
    } else {
        struct Bin {
            Bounds b;
            uint32_t count = 0;
        } bins[kBins];
        float scale = kBins / width;
        // The clamp is for the largest centroid: with lo 0 and width 6 the scale is 2, so a
        // centroid at 6 gives 12 and must go into bin 11.
        auto binOf = [&](uint32_t item) { return std::min(kBins - 1, static_cast<int>((centroids[item][axis] - lo) * scale)); };
        for (uint32_t i = begin; i < end; ++i) {
            Bin& b = bins[binOf(items_[i])];
            b.b.Encapsulate(boxes[items_[i]]);
            b.count++;
        }
        // leftArea[i] covers bins 0 to i and rightArea[i] covers bins i to the last, so two sweeps
        // price every split.
        float leftArea[kBins], rightArea[kBins];
        uint32_t leftCount[kBins], rightCount[kBins];
        Bounds acc;
        uint32_t c = 0;
        for (int i = 0; i < kBins; ++i) {
            acc.Encapsulate(bins[i].b);
            c += bins[i].count;
            leftArea[i] = acc.SurfaceArea();
            leftCount[i] = c;
        }
        acc = {};
        c = 0;
        for (int i = kBins - 1; i >= 0; --i) {
            acc.Encapsulate(bins[i].b);
            c += bins[i].count;
            rightArea[i] = acc.SurfaceArea();
            rightCount[i] = c;
        }
        float best = std::numeric_limits<float>::max();
        int bestSplit = -1;
        for (int i = 0; i < kBins - 1; ++i) {
            // Skipping splits with an empty side ensures that the chosen one leaves items for both
            // children.
            if (leftCount[i] == 0 || rightCount[i + 1] == 0) continue;
            // Area stands for the chance of a ray entering a side, count for the work there: areas
            // 10 and 4 with 3 and 5 items cost 30 + 20 = 50.
            float cost = leftArea[i] * static_cast<float>(leftCount[i]) + rightArea[i + 1] * static_cast<float>(rightCount[i + 1]);
            if (cost < best) {
                best = cost;
                bestSplit = i;
            }
        }
        if (bestSplit < 0) {
            mid = begin + n / 2;
        } else {
            // Reorders only this node's range, so each child again owns a contiguous run of
            // items_.
            auto it = std::partition(items_.begin() + begin, items_.begin() + end, [&](uint32_t item) { return binOf(item) <= bestSplit; });
            mid = static_cast<uint32_t>(it - items_.begin());
        }
    }
    if (mid == begin || mid == end) {
        // No useful split: halve by centroid order so the tree stays balanced.
        mid = begin + n / 2;
        std::nth_element(items_.begin() + begin, items_.begin() + mid, items_.begin() + end,
                         [&](uint32_t a, uint32_t b) { return centroids[a][axis] < centroids[b][axis]; });
    }
    // Both children are added before either recursion, which keeps them adjacent. Nodes are
    // reached by index, so growth of nodes_ cannot leave a stale reference.
    uint32_t left = static_cast<uint32_t>(nodes_.size());
    nodes_.push_back({});
    nodes_.push_back({});
    nodes_[node] = {box.min, left, box.max, 0};
    BuildNode(boxes, centroids, left, begin, mid, maxLeafSize, depth + 1);
    BuildNode(boxes, centroids, left + 1, mid, end, maxLeafSize, depth + 1);
}

// Boxes that have moved far from their Build positions still get correct node boxes, but the old
// grouping may make them large and overlapping.
void Bvh::Refit(std::span<const Bounds> boxes) {
    // Children always sit after their parent, so a reverse walk sees children first.
    for (size_t i = nodes_.size(); i-- > 0;) {
        Node& nd = nodes_[i];
        Bounds b;
        if (nd.count > 0) {
            for (uint32_t k = 0; k < nd.count; ++k) b.Encapsulate(boxes[items_[nd.first + k]]);
        } else {
            b = {glm::min(nodes_[nd.first].min, nodes_[nd.first + 1].min), glm::max(nodes_[nd.first].max, nodes_[nd.first + 1].max)};
        }
        nd.min = b.min;
        nd.max = b.max;
    }
}

}  // namespace engine
