/*
 * Stores the points reachable in one step and exposes that list to scene data.
 */
#include "game/motion/PathFindingPoint.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT(PathFindingPoint)

void PathFindingPoint::Describe(engine::TypeBuilder<PathFindingPoint>& t) {
    t.Field("availableMovements", &PathFindingPoint::availableMovements);
}

void PathFindingPoint::InitAvailableMovements(const std::vector<engine::Ref<PathFindingPoint>>& pathFindingPoints) {
    availableMovements = pathFindingPoints;
    // Set even for an empty list, so HasMovements can tell "given none" from "never given".
    movementsSet_ = true;
}
