/*
 * Answers which points are one link away by scanning wayLinks on every call, with no cache.
 * WayPointSystem builds its search graph from these answers.
 */
#include "game/motion/WayPoint.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"
#include "game/motion/WayLink.h"
#include "game/motion/WayPointSystem.h"

ENGINE_REGISTER_SCRIPT(WayPoint)

// wayLinks is filled by the links as they are created, so it is not saved.
void WayPoint::Describe(engine::TypeBuilder<WayPoint>&) {}

void WayPoint::OnCreate() {
    if (WayPointSystem* system = WayPointSystem::Instance()) system->RegisterWP(this);
}

// Testing only p is enough, because the links listed here already have this point as their other
// end.
WayLink* WayPoint::TryGetLinkToPoint(const WayPoint* p) const {
    for (const auto& l : wayLinks)
        if (WayLink* link = l.get(); link && link->Contains(p)) return link;
    return nullptr;
}

std::vector<WayPoint*> WayPoint::GetNeighborPoints() const {
    std::vector<WayPoint*> out;
    for (const auto& l : wayLinks)
        if (WayLink* link = l.get())
            if (WayPoint* other = link->GetInverse(this)) out.push_back(other);
    return out;
}

// Reads isBuilt at the time of the call, but routes stored by BuildBuiltPath do not change until
// it runs again.
std::vector<WayPoint*> WayPoint::GetBuiltNeighborPoints() const {
    std::vector<WayPoint*> out;
    for (const auto& l : wayLinks)
        if (WayLink* link = l.get(); link && link->isBuilt)
            if (WayPoint* other = link->GetInverse(this)) out.push_back(other);
    return out;
}

std::string WayPoint::ToString() const { return node().name() + " (WayPoint)"; }
