/*
 * Keeps both sides of a connection in step: the link holds its ends, and each end lists the link
 * in wayLinks, which neighbour lookups read. Ends that come with the link are joined in OnCreate,
 * others by a later SetWayPoints call.
 */
#include "game/motion/WayLink.h"

#include <algorithm>

#include "engine/content/ScriptType.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Log.h"
#include "game/motion/WayPoint.h"
#include "game/motion/WayPointSystem.h"

ENGINE_REGISTER_SCRIPT(WayLink)

void WayLink::Describe(engine::TypeBuilder<WayLink>& t) {
    t.Field("p1", &WayLink::p1);
    t.Field("p2", &WayLink::p2);
    t.Field("isBuilt", &WayLink::isBuilt);
    t.Op("Build", &WayLink::Build);
    t.Op("Destruct", &WayLink::Destruct);
}

void WayLink::OnCreate() {
    if (WayPointSystem* system = WayPointSystem::Instance()) system->RegisterLink(this);
    // Having neither end assigned is no error: WayPointSystem::AddLink makes a bare link first and
    // sets its ends afterwards.
    if (p1.assigned() || p2.assigned()) {
        if (!p1 || !p2) {
            engine::Log::Error("WayLink: " + node().Path() + ": a link to a missing way point");
            return;
        }
        SetWayPoints(p1.get(), p2.get());
    }
}

void WayLink::SetWayPoints(WayPoint* a, WayPoint* b) {
    if (!a || !b) {
        engine::Log::Error("Cant set empty p1, p2");
        return;
    }
    p1 = a;
    p2 = b;
    for (WayPoint* p : {a, b}) {
        auto& links = p->wayLinks;
        // OnCreate and AddLink can both join the same ends; a second entry would make the point
        // list that neighbour twice.
        if (std::none_of(links.begin(), links.end(), [this](const engine::Ref<WayLink>& l) { return l.get() == this; }))
            links.push_back(this);
    }
    isInitialized = true;
}

bool WayLink::Contains(const WayPoint* p) const { return p && (p1.get() == p || p2.get() == p); }

WayPoint* WayLink::GetInverse(const WayPoint* p) const {
    if (!p) return nullptr;
    if (p1.get() == p) return p2.get();
    if (p2.get() == p) return p1.get();
    return nullptr;
}

// A snapshot: moving a point later does not update it, and a missing end leaves the old value.
void WayLink::CalcDistance() {
    if (!p1 || !p2) return;
    distance = engine::math::Distance(p1->node().transform.position(), p2->node().transform.position());
}
