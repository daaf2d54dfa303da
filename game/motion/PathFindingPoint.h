#pragma once
// A node of PathFinder's graph, on a way point's node: the points reachable in one step.
#include <cstdint>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"

class PathFindingPoint : public engine::Script {
    ENGINE_SCRIPT(PathFindingPoint)
public:
    std::vector<engine::Ref<PathFindingPoint>> availableMovements;
    const std::vector<engine::Ref<PathFindingPoint>>& AvailableMovements() const { return availableMovements; }
    // Whether a movement list was ever given (by InitAvailableMovements or in the scene).
    bool HasMovements() const { return movementsSet_ || !availableMovements.empty(); }

    // Replaces the movement list with a copy of the given one.
    void InitAvailableMovements(const std::vector<engine::Ref<PathFindingPoint>>& pathFindingPoints);

    static void Describe(engine::TypeBuilder<PathFindingPoint>& t);

private:
    friend class PathFinder;
    bool movementsSet_ = false;
    // Scratch of PathFinder's search: the search that last saw this point, and the point whose
    // movement list led to it there.
    uint64_t seenBySearch_ = 0;
    PathFindingPoint* discoverer_ = nullptr;
};
