#pragma once
// Shows the waypoint graph: a thin bar along every registered link, and the fewest-hop route
// between two tapped points in the route colour. The first tap on a point picks the start,
// the second the target; the next tap starts over. Points are tapped through the main camera
// (their nodes need a collider).
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"

class PathFinder;
class PathFindingPoint;
class WayLink;

class WayGraphView : public engine::Script {
    ENGINE_SCRIPT(WayGraphView)
public:
    engine::Ref<PathFinder> finder;
    engine::Color lineColor{0.35f, 0.38f, 0.45f, 1};
    engine::Color routeColor{1.0f, 0.78f, 0.1f, 1};
    engine::Color pickedColor{0.95f, 0.3f, 0.2f, 1};
    float lineWidth = 0.06f;   // metres
    float lineHeight = 0.03f;  // above the points, so the bars sit on the ground

    // The last route, start first (empty until a target is tapped).
    const std::vector<engine::Ref<PathFindingPoint>>& route() const { return route_; }
    PathFindingPoint* start() const { return start_.get(); }

    // What a tap on the point does (also for tools and tests).
    void Pick(PathFindingPoint* p);
    // Rebuilds the bars from the registered links.
    void Redraw();

    void OnStart() override;
    void OnUpdate() override;

    static void Describe(engine::TypeBuilder<WayGraphView>& t);

private:
    struct Bar {
        engine::Ref<WayLink> link;
        engine::Ref<engine::Node> node;
    };
    void Paint();
    std::vector<Bar> bars_;
    engine::Ref<PathFindingPoint> start_;
    std::vector<engine::Ref<PathFindingPoint>> route_;
};
