#pragma once
// Fewest-hop routes over the waypoint graph's built links, turned into PathFindingPoints.
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"

class PathFindingPoint;

class PathFinder : public engine::Script {
    ENGINE_SCRIPT(PathFinder)
public:
    std::vector<engine::Ref<PathFindingPoint>> points;
    bool isInitialized() const { return isInitialized_; }

    // From every registered way point in order: its PathFindingPoint, given its built
    // neighbours as movements. False (error log) with fewer than 3 points.
    bool InitPathPointsFromWaypointSystem();
    void Uninitialize() { isInitialized_ = false; }
    PathFindingPoint* GetTheNearestPathFindingPoint(const engine::Node* objectTransform) const;
    // Appends a route with the fewest hops from startPoint to targetPoint (both included).
    void BuildPath(PathFindingPoint* startPoint, PathFindingPoint* targetPoint, std::vector<engine::Ref<PathFindingPoint>>& path) const;
    PathFindingPoint* GetSpiderPoint() const;
    // A uniformly drawn point other than currentPoint; null when there is none.
    PathFindingPoint* GetNextRandomPoint(const PathFindingPoint* currentPoint) const;

    static void Describe(engine::TypeBuilder<PathFinder>& t);

private:
    // Breadth-first from the target until `start` is reached; returns the search's number.
    uint64_t Search(PathFindingPoint* start, PathFindingPoint* target) const;
    void InitCommand() { InitPathPointsFromWaypointSystem(); }
    bool isInitialized_ = false;
    mutable std::vector<PathFindingPoint*> queue_;
    static inline uint64_t searches_ = 0;
};
