#include "game/motion/PathFinder.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Log.h"
#include "game/motion/PathFindingPoint.h"
#include "game/motion/WayPoint.h"
#include "game/motion/WayPointSystem.h"

ENGINE_REGISTER_SCRIPT(PathFinder)

namespace {
std::string NameOf(const PathFindingPoint* p) { return p ? p->node().name() : std::string("null"); }
}  // namespace

void PathFinder::Describe(engine::TypeBuilder<PathFinder>& t) {
    t.Field("points", &PathFinder::points);
    t.Op("InitPathPointsFromWaypointSystem", &PathFinder::InitCommand);
    t.Op("Uninitialize", &PathFinder::Uninitialize);
    t.Command("InitPathPointsFromWaypointSystem", &PathFinder::InitCommand);
    t.Command("Uninitialize", &PathFinder::Uninitialize);
}

bool PathFinder::InitPathPointsFromWaypointSystem() {
    points = {};
    WayPointSystem* system = WayPointSystem::ForScript(*this);
    if (system) system->GatherUncreated();
    if (!system || system->WayPoints().empty()) engine::Log::Error("Empty waypoints");
    if (system) {
        for (const auto& r : system->WayPoints()) {
            WayPoint* wp = r.get();
            if (!wp) continue;
            PathFindingPoint* pfp = wp->node().GetScript<PathFindingPoint>();
            if (!pfp) {
                engine::Log::Error("PathFinder: " + wp->node().Path() + ": the way point has no PathFindingPoint");
                continue;
            }
            std::vector<engine::Ref<PathFindingPoint>> moves;
            for (WayPoint* n : wp->GetBuiltNeighborPoints())
                if (PathFindingPoint* m = n->node().GetScript<PathFindingPoint>()) moves.push_back(m);
            pfp->InitAvailableMovements(moves);
            points.push_back(pfp);
        }
    }
    if (points.size() < 3) {
        engine::Log::Error("Not enough points to build a path");
        isInitialized_ = false;
        return false;
    }
    isInitialized_ = true;
    return true;
}

PathFindingPoint* PathFinder::GetTheNearestPathFindingPoint(const engine::Node* objectTransform) const {
    if (!objectTransform) return nullptr;
    const engine::Vec3 at = objectTransform->transform.position();
    PathFindingPoint* best = nullptr;
    float bestDistance = 0;
    for (const auto& r : points)
        if (PathFindingPoint* p = r.get()) {
            const float d = engine::math::Distance(p->node().transform.position(), at);
            if (!best || d < bestDistance) {
                best = p;
                bestDistance = d;
            }
        }
    return best;
}

uint64_t PathFinder::Search(PathFindingPoint* start, PathFindingPoint* target) const {
    // Breadth-first from the target: the point whose movement list first holds a point is that
    // point's next step, one hop nearer. Each step of a route would search again from the same
    // target and meet the same points in the same order, so one search serves the whole route.
    // Movement lists built from way links are symmetric, which this relies on.
    const uint64_t id = ++searches_;
    queue_.clear();
    queue_.push_back(target);
    target->seenBySearch_ = id;
    target->discoverer_ = nullptr;
    for (size_t head = 0; head < queue_.size(); ++head) {
        PathFindingPoint* p = queue_[head];
        if (!p->HasMovements()) engine::Log::Error("currentPoint.AvailableMovements == null " + p->node().name());
        for (const auto& r : p->AvailableMovements()) {
            PathFindingPoint* m = r.get();
            if (!m || m->seenBySearch_ == id) continue;
            m->seenBySearch_ = id;
            m->discoverer_ = p;
            if (m == start) return id;
            queue_.push_back(m);
        }
    }
    return id;
}

void PathFinder::BuildPath(PathFindingPoint* startPoint, PathFindingPoint* targetPoint,
                           std::vector<engine::Ref<PathFindingPoint>>& path) const {
    path.push_back(startPoint);
    if (!startPoint || !targetPoint) {
        engine::Log::Error("Are you sure you want go from (" + NameOf(startPoint) + ") to (" + NameOf(targetPoint) + ")");
        if (!startPoint) engine::Log::Error("Next point is null, sorry");
        if (!targetPoint) engine::Log::Error("Target Point is null, sorry");
        return;
    }
    const uint64_t id = Search(startPoint, targetPoint);
    // Each step is one hop nearer the target, so a route has at most as many steps as points.
    PathFindingPoint* at = startPoint;
    for (size_t guard = 0; guard <= queue_.size(); ++guard) {
        PathFindingPoint* next = at->seenBySearch_ == id ? at->discoverer_ : nullptr;
        if (!next) {
            if (at == targetPoint) path.push_back(at);  // from a point to itself: twice
            return;
        }
        path.push_back(next);
        if (next == targetPoint) return;
        at = next;
    }
}

PathFindingPoint* PathFinder::GetSpiderPoint() const { return points.empty() ? nullptr : points.front().get(); }

PathFindingPoint* PathFinder::GetNextRandomPoint(const PathFindingPoint* currentPoint) const {
    // Drawing until a different point comes up never ends when there is none.
    bool anyOther = false;
    for (const auto& r : points) anyOther |= r.get() && r.get() != currentPoint;
    if (!anyOther) return nullptr;
    for (;;) {
        const auto& r = points[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(points.size())))];
        if (r.get() && r.get() != currentPoint) return r.get();
    }
}
