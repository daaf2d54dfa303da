#include "game/motion/WayPointSystem.h"

#include <algorithm>

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/motion/WayLink.h"
#include "game/motion/WayPoint.h"

ENGINE_REGISTER_SCRIPT(WayPointSystem)

using engine::Node;

namespace {
std::pair<uint64_t, uint64_t> Key(const WayPoint* a, const WayPoint* b) { return {a->instanceId(), b->instanceId()}; }

// Editing (and a tool outside the frame) destroys at once; a running game at the end of the frame.
void DestroyNode(Node* n, bool editing) {
    if (!editing && engine::Engine::Current().inFrame()) engine::Destroy(n);
    else engine::Engine::Current().DestroyImmediate(n);
}
}  // namespace

void WayPointSystem::Describe(engine::TypeBuilder<WayPointSystem>& t) {
    t.Field("wayPointTemplate", &WayPointSystem::wayPointTemplate);
    t.Field("wayLinkTemplate", &WayPointSystem::wayLinkTemplate);
    t.Field("wayLinksTr", &WayPointSystem::wayLinksTr);
    t.Field("newPointParent", &WayPointSystem::newPointParent);
    t.Field("linkFrom", &WayPointSystem::linkFrom);
    t.Field("linkTo", &WayPointSystem::linkTo);
    t.Op("BuildPath", &WayPointSystem::BuildPath);
    t.Op("BuildBuiltPath", &WayPointSystem::BuildBuiltPath);
    // The designer's graph edits, on the authoring fields.
    t.Op("AddPoint", &WayPointSystem::AddPointCommand);
    t.Op("AddLink", &WayPointSystem::AddLinkCommand);
    t.Op("DestroyPoints", &WayPointSystem::DestroyPoints);
    t.Op("DestroyLinks", &WayPointSystem::DestroyLinks);
    // The same, as authoring commands (`--edit FILE --run 'Path:WayPointSystem.BuildPath' --save`).
    t.Command("BuildPath", &WayPointSystem::BuildPath);
    t.Command("BuildBuiltPath", &WayPointSystem::BuildBuiltPath);
    t.Command("AddPoint", &WayPointSystem::AddPointCommand);
    t.Command("AddLink", &WayPointSystem::AddLinkCommand);
    t.Command("DestroyPoints", &WayPointSystem::DestroyPoints);
    t.Command("DestroyLinks", &WayPointSystem::DestroyLinks);
}

void WayPointSystem::RegisterWP(WayPoint* wp) {
    if (wp) wayPoints.push_back(wp);
}
void WayPointSystem::RegisterLink(WayLink* wl) {
    if (wl) wayLinks.push_back(wl);
}

WayPointSystem* WayPointSystem::ForScript(const engine::Script& s) {
    if (s.created()) return Instance();
    // Authoring: the file is loaded apart from the running engine and no script is created.
    WayPointSystem* found = nullptr;
    auto look = [&](Node& root) {
        root.Walk([&](Node& n) {
            if (!found) found = n.GetScript<WayPointSystem>();
        });
    };
    if (engine::Scene* scene = s.node().scene())
        for (auto& r : scene->roots()) look(*r);
    else look(*s.node().root());
    return found ? found : Instance();
}

void WayPointSystem::GatherUncreated() {
    if (created()) return;  // a live system: every point and link registers itself when created
    // While a file is edited no script is created, so no point or link has registered itself;
    // the designer's operations take them from the file instead.
    auto gather = [&](Node& root) {
        root.Walk([&](Node& n) {
            for (WayPoint* p : n.GetScripts<WayPoint>())
                if (!p->created() && std::none_of(wayPoints.begin(), wayPoints.end(), [&](const auto& r) { return r.get() == p; }))
                    wayPoints.push_back(p);
            for (WayLink* l : n.GetScripts<WayLink>())
                if (!l->created() && std::none_of(wayLinks.begin(), wayLinks.end(), [&](const auto& r) { return r.get() == l; })) {
                    wayLinks.push_back(l);
                    if (l->p1 && l->p2) l->SetWayPoints(l->p1.get(), l->p2.get());
                }
        });
    };
    if (engine::Scene* scene = node().scene())
        for (auto& r : scene->roots()) gather(*r);
    else gather(*node().root());
}

WayPoint* WayPointSystem::AddPoint(Node* parent) {
    if (Node* tmpl = wayPointTemplate.get()) {
        Node* made = engine::Instantiate(*tmpl, parent);
        WayPoint* wp = made ? made->GetScript<WayPoint>() : nullptr;
        if (!wp && made) engine::Log::Error("WayPointSystem: the way point template " + tmpl->name() + " has no WayPoint");
        return wp;
    }
    if (!parent) parent = &node();
    Node* made = parent->CreateChild("WayPoint");
    made->transform.SetLocalPosition(engine::Vec3(0, 0, 0));
    made->transform.SetLocalRotation(engine::math::Identity());
    WayPoint* wp = made->AddScript<WayPoint>();
    if (!created() && !wp->created()) RegisterWP(wp);  // a file being edited: nothing registers itself
    return wp;
}

WayLink* WayPointSystem::AddLink(WayPoint* p1, WayPoint* p2) {
    if (!p1 || !p2 || p1->TryGetLinkToPoint(p2)) return nullptr;
    Node* parent = wayLinksTr ? wayLinksTr.get() : &node();
    WayLink* link = nullptr;
    if (Node* tmpl = wayLinkTemplate.get()) {
        Node* made = engine::Instantiate(*tmpl, parent);
        link = made ? made->GetScript<WayLink>() : nullptr;
        if (!link) {
            engine::Log::Error("WayPointSystem: the way link template " + tmpl->name() + " has no WayLink");
            return nullptr;
        }
    } else {
        Node* made = parent->CreateChild("WayLink");
        made->transform.SetLocalPosition(engine::Vec3(0, 0, 0));
        made->transform.SetLocalRotation(engine::math::Identity());
        link = made->AddScript<WayLink>();
    }
    if (!created() && !link->created() && std::none_of(wayLinks.begin(), wayLinks.end(), [&](const auto& r) { return r.get() == link; }))
        RegisterLink(link);
    link->SetWayPoints(p1, p2);
    return link;
}

void WayPointSystem::AddPointCommand() {
    GatherUncreated();
    WayPoint* wp = AddPoint(newPointParent ? newPointParent.get() : &node());
    if (wp) engine::Log::Info("WayPointSystem: added " + wp->node().Path());
}

void WayPointSystem::AddLinkCommand() {
    GatherUncreated();
    if (!linkFrom || !linkTo) {
        engine::Log::Error("WayPointSystem: set linkFrom and linkTo to the two points to join");
        return;
    }
    if (WayLink* l = AddLink(linkFrom.get(), linkTo.get())) engine::Log::Info("WayPointSystem: added " + l->node().Path());
    else engine::Log::Warning("WayPointSystem: " + linkFrom->ToString() + " and " + linkTo->ToString() + " are linked already");
}

WayPoint* WayPointSystem::GetNearestPoint(engine::Vec3 pos) const {
    WayPoint* bestPoint = nullptr;
    float bestDistance = 1e36f;
    for (const auto& r : wayPoints)
        if (WayPoint* p = r.get()) {
            const float d = engine::math::Distance(p->node().transform.position(), pos);
            if (d < bestDistance) {
                bestDistance = d;
                bestPoint = p;
            }
        }
    return bestPoint;
}

bool WayPointSystem::IsLinkAdded(const WayPoint* p1, const WayPoint* p2, bool isBuiltOnly) const {
    if (!p1) return false;
    WayLink* link = p1->TryGetLinkToPoint(p2);
    if (!link) return false;
    return !isBuiltOnly || link->isBuilt;
}

WayPoint* WayPointSystem::GetNextMovePoint(const WayPoint* current, const WayPoint* next, bool isBuiltOnly) const {
    if (!current || !next) return nullptr;
    const PathMap& map = Table(isBuiltOnly);
    auto it = map.find(Key(current, next));
    return it == map.end() ? nullptr : it->second.get();
}

std::vector<WayPoint*> WayPointSystem::GetMovePath(WayPoint* current, const WayPoint* next, bool isBuiltOnly) const {
    if (!current || !next) return {};
    const PathMap& map = Table(isBuiltOnly);
    if (!map.count(Key(current, next))) return {};
    std::vector<WayPoint*> path{current};
    WayPoint* at = current;
    // A table from an older graph could cycle; a route never has more steps than entries.
    for (size_t steps = 0; at != next && steps <= map.size(); ++steps) {
        auto it = map.find(Key(at, next));
        if (it == map.end() || !it->second) return {};
        at = it->second.get();
        path.push_back(at);
    }
    if (at != next) return {};
    return path;
}

void WayPointSystem::DestroyPoints() {
    GatherUncreated();
    for (auto& r : wayPoints)
        if (WayPoint* p = r.get(); p && !p->node().pendingDestroy()) DestroyNode(&p->node(), engine::Engine::IsEditMode() || !created());
    wayPoints = {};
}

void WayPointSystem::DestroyLinks() {
    GatherUncreated();
    for (auto& r : wayLinks)
        if (WayLink* l = r.get(); l && !l->node().pendingDestroy()) DestroyNode(&l->node(), engine::Engine::IsEditMode() || !created());
    wayLinks = {};
}

// ---------------------------------------------------------------- routes

int WayPointSystem::IndexOf(WayPoint* p) {
    auto [it, added] = indexOf_.try_emplace(p, static_cast<int>(points_.size()));
    if (added) {
        points_.push_back(p);
        positions_.push_back(p->node().transform.position());
    }
    return it->second;
}

// Dense indices, positions and neighbour lists of every point reachable from the registered
// ones, so a search touches no maps and no nodes.
void WayPointSystem::Index(bool builtOnly, std::initializer_list<WayPoint*> extra) {
    points_.clear();
    indexOf_.clear();
    positions_.clear();
    for (auto& r : wayPoints)
        if (WayPoint* p = r.get()) IndexOf(p);
    for (WayPoint* p : extra)
        if (p) IndexOf(p);
    for (size_t i = 0; i < points_.size(); ++i) {
        if (neighbours_.size() <= i) neighbours_.emplace_back();
        neighbours_[i].clear();
        for (WayPoint* n : builtOnly ? points_[i]->GetBuiltNeighborPoints() : points_[i]->GetNeighborPoints()) {
            const int ni = IndexOf(n);  // may append: points_ grows while the loop runs
            neighbours_[i].push_back({ni, engine::math::Distance(positions_[i], positions_[static_cast<size_t>(ni)])});
        }
    }
}

WayPoint* WayPointSystem::SearchNextPoint(WayPoint* from, WayPoint* to, bool builtOnly) {
    if (!from || !to) return nullptr;
    Index(builtOnly, {from, to});
    return Search(indexOf_.at(from), indexOf_.at(to));
}

WayPoint* WayPointSystem::Search(int f, int t) {
    const size_t n = points_.size();
    best_.assign(n, 0);
    known_.assign(n, 0);
    routes_.clear();
    queue_.clear();
    routes_.push_back({f, 0, -1});
    queue_.push_back(0);
    int result = -1;
    // Breadth-first over partial routes: a route is kept when it reaches a point more cheaply
    // than any route before it; routes that reach the target are recorded, never extended.
    // A route no shorter than the best one to the target so far is dropped at once: neither it
    // nor any extension of it can be recorded for the target, and whatever it would have
    // recorded elsewhere only ever turns away routes just as useless, so the answer, ties
    // included, is the one the full search gives.
    for (size_t head = 0; head < queue_.size(); ++head) {
        const int ri = queue_[head];
        const int last = routes_[static_cast<size_t>(ri)].point;
        const float length = routes_[static_cast<size_t>(ri)].length;
        if (known_[static_cast<size_t>(t)] && !(length < best_[static_cast<size_t>(t)])) continue;
        for (const Edge& e : neighbours_[static_cast<size_t>(last)]) {
            const int nb = e.to;
            const float l = length + e.length;
            if (known_[static_cast<size_t>(t)] && !(l < best_[static_cast<size_t>(t)])) continue;
            if (known_[static_cast<size_t>(nb)] && !(l < best_[static_cast<size_t>(nb)])) continue;
            known_[static_cast<size_t>(nb)] = 1;
            best_[static_cast<size_t>(nb)] = l;
            routes_.push_back({nb, l, ri});
            const int made = static_cast<int>(routes_.size()) - 1;
            if (nb == t) result = made;
            else queue_.push_back(made);
        }
    }
    if (result < 0) return nullptr;
    int r = result;
    while (routes_[r].parent != 0) r = routes_[r].parent;
    return points_[routes_[r].point];
}

void WayPointSystem::Fill(PathMap& map, bool builtOnly, bool logPairs) {
    GatherUncreated();
    map = PathMap{};
    for (auto& r : wayLinks)
        if (WayLink* l = r.get()) {
            if (!l->P1() || !l->P2()) engine::Log::Error("WayPointSystem: " + l->node().Path() + ": a link to a missing way point");
            l->CalcDistance();
        }
    Index(builtOnly);
    // Every ordered pair of registered points in list order, the pair of a point with itself
    // included; a point registered twice stores (and logs) its pairs twice.
    for (auto& ra : wayPoints) {
        WayPoint* from = ra.get();
        if (!from) continue;
        const int f = indexOf_.at(from);
        for (auto& rb : wayPoints) {
            WayPoint* to = rb.get();
            if (!to) continue;
            WayPoint* next = to;
            const bool direct = builtOnly ? IsLinkAdded(from, to, true) : from->TryGetLinkToPoint(to) != nullptr;
            if (from != to && !direct) {
                next = Search(f, indexOf_.at(to));
                if (!next) continue;  // unreachable: no entry
            }
            map[Key(from, to)] = next;
            if (logPairs) engine::Log::Info("Contains " + from->ToString() + " => " + to->ToString());
        }
    }
}

void WayPointSystem::BuildPath() {
    Fill(pathMap, false, true);
    engine::Log::Info("Created paths: " + std::to_string(pathMap.size()));
}

void WayPointSystem::BuildBuiltPath() { Fill(pathMapBuilt, true, false); }
