#pragma once
// A point of the waypoint graph; registers with WayPointSystem when it is created.
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"

class WayLink;

class WayPoint : public engine::Script {
    ENGINE_SCRIPT(WayPoint)
public:
    std::vector<engine::Ref<WayLink>> wayLinks;  // the links that touch this point

    // The first of its links that has `p` at one end, or null.
    WayLink* TryGetLinkToPoint(const WayPoint* p) const;
    // The other end of each live link, in link order.
    std::vector<WayPoint*> GetNeighborPoints() const;
    std::vector<WayPoint*> GetBuiltNeighborPoints() const;

    // "Name (WayPoint)", as the graph's log lines name a point.
    std::string ToString() const;

    void OnCreate() override;

    static void Describe(engine::TypeBuilder<WayPoint>& t);
};
