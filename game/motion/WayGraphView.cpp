/*
 * Turns the registered links into stretched cubes and colours them by the current route. Redraw
 * builds bars_, pairing each bar with its link, and Paint only recolours and resizes what is
 * there. A tap goes from OnUpdate through the raycast to Pick, which changes start_ or route_ and
 * then calls Paint. Redraw keeps the picked start and route, so a rebuild shows them again.
 */
#include "game/motion/WayGraphView.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/motion/PathFinder.h"
#include "game/motion/PathFindingPoint.h"
#include "game/motion/WayLink.h"
#include "game/motion/WayPoint.h"
#include "game/motion/WayPointSystem.h"

ENGINE_REGISTER_SCRIPT(WayGraphView)

using engine::Vec3;

void WayGraphView::Describe(engine::TypeBuilder<WayGraphView>& t) {
    t.Field("finder", &WayGraphView::finder);
    t.Field("lineColor", &WayGraphView::lineColor);
    t.Field("routeColor", &WayGraphView::routeColor);
    t.Field("pickedColor", &WayGraphView::pickedColor);
    t.Field("lineWidth", &WayGraphView::lineWidth);
    t.Field("lineHeight", &WayGraphView::lineHeight);
    t.Op("Redraw", &WayGraphView::Redraw);
}

void WayGraphView::OnStart() {
    // Comes before Redraw, because Paint at its end goes through finder->points.
    if (finder && !finder->isInitialized()) finder->InitPathPointsFromWaypointSystem();
    Redraw();
}

void WayGraphView::Redraw() {
    for (auto& b : bars_)
        if (b.node) engine::Destroy(b.node.get());
    bars_.clear();
    WayPointSystem* system = WayPointSystem::Instance();
    if (!system) return;
    for (auto& r : system->wayLinks) {
        WayLink* link = r.get();
        if (!link || !link->P1() || !link->P2()) continue;
        const Vec3 a = link->P1()->node().transform.position() + Vec3(0, lineHeight, 0);
        const Vec3 b = link->P2()->node().transform.position() + Vec3(0, lineHeight, 0);
        engine::Node* bar = node().CreateChild("Bar " + link->node().name());
        // The cube is centred between the ends and stretched along z, which LookRotation points
        // from a to b. Ends 4 apart on x give a centre 2 from each and a z scale of 4.
        bar->transform.SetPosition((a + b) * 0.5f);
        // Ends at the same place give no direction to look in, so the rotation is left alone.
        if (b != a) bar->transform.SetRotation(engine::math::LookRotation(b - a));
        bar->transform.SetLocalScale(Vec3(lineWidth, lineWidth, engine::math::Distance(a, b)));
        bar->AddScript<engine::MeshFilter>()->primitive = "cube";
        bar->AddScript<engine::MeshRenderer>();
        bars_.push_back({link, bar});
    }
    Paint();
}

void WayGraphView::Pick(PathFindingPoint* p) {
    if (!p) return;
    // With no live start, or with a route already shown, the tap sets a new start. After A then B
    // gives a route, C starts over from C. If BuildPath leaves route_ empty, A stays the start and
    // the next tap is tried as another target.
    if (!start_ || !route_.empty()) {
        start_ = p;
        route_.clear();
    } else if (finder) {
        finder->BuildPath(start_.get(), p, route_);
    }
    Paint();
}

void WayGraphView::Paint() {
    auto onRoute = [&](const WayLink* link) {
        for (size_t i = 1; i < route_.size(); ++i) {
            const PathFindingPoint* a = route_[i - 1].get();
            const PathFindingPoint* b = route_[i].get();
            // A repeated point would match every link that touches it, since both Contains tests
            // would ask about the same end.
            if (!a || !b || a == b) continue;
            const WayPoint* wa = a->node().GetScript<WayPoint>();
            const WayPoint* wb = b->node().GetScript<WayPoint>();
            // Either direction matches. A route A, B, C lights A-B and B-C but not a link A-C.
            if (link->Contains(wa) && link->Contains(wb)) return true;
        }
        return false;
    };
    for (auto& b : bars_) {
        engine::Node* bar = b.node.get();
        WayLink* link = b.link.get();
        if (!bar || !link) continue;
        const bool lit = onRoute(link);
        if (auto* r = bar->GetScript<engine::MeshRenderer>()) r->material()->color = lit ? routeColor : lineColor;
        Vec3 s = bar->transform.localScale();
        // Set from lineWidth, not from the present scale, so repeated paints do not keep widening
        // the bar. z holds the length from Redraw and must stay.
        s.x = s.y = lit ? lineWidth * 2 : lineWidth;
        bar->transform.SetLocalScale(s);
    }
    // The picked start and the target, in their own colour.
    if (finder)
        for (auto& r : finder->points)
            if (PathFindingPoint* p = r.get())
                if (auto* mr = p->node().GetScript<engine::MeshRenderer>()) {
                    // The empty test guards back() while only a start is picked.
                    const bool picked = p == start_.get() || (!route_.empty() && p == route_.back().get());
                    mr->material()->color = picked ? pickedColor : lineColor;
                }
}

void WayGraphView::OnUpdate() {
    if (!engine::Input::GetMouseButtonDown()) return;
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    auto hit = engine::Physics::Raycast(cam->ScreenPointToRay(engine::Input::pressPosition()));
    if (!hit || !hit->collider) return;
    if (PathFindingPoint* p = hit->collider->node().GetScriptInParent<PathFindingPoint>()) Pick(p);
}
