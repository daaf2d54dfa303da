#pragma once
// The waypoint graph: points and links register here when they are created. BuildPath fills,
// for every ordered pair of points, the next point of the shortest route by distance
// (pathMap); built-only lookups read pathMapBuilt, which BuildBuiltPath fills the same way over
// built links only. Designers build the graph with the authoring commands (AddPoint, AddLink,
// BuildPath, DestroyPoints, DestroyLinks), which act on the authoring fields below.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "game/core/Singleton.h"

class WayPoint;
class WayLink;

class WayPointSystem : public Singleton<WayPointSystem> {
    ENGINE_SCRIPT(WayPointSystem)
public:
    struct PairHash {
        size_t operator()(const std::pair<uint64_t, uint64_t>& k) const { return std::hash<uint64_t>()(k.first * 1000003u ^ k.second); }
    };
    // (from, to) by instance id -> the next point.
    using PathMap = std::unordered_map<std::pair<uint64_t, uint64_t>, engine::Ref<WayPoint>, PairHash>;

    engine::Ref<engine::Node> wayPointTemplate;    // may be none: a bare "WayPoint" node
    engine::Ref<engine::Node> wayLinkTemplate;     // may be none: a bare "WayLink" node
    engine::Ref<engine::Node> wayLinksTr;          // parent of new links
    std::vector<engine::Ref<WayLink>> wayLinks;    // registered at run time, not saved
    std::vector<engine::Ref<WayPoint>> wayPoints;  // registered at run time, not saved
    PathMap pathMap;
    PathMap pathMapBuilt;

    // Authoring: the parent of a point that the AddPoint command makes (none: this node), and
    // the two points that the AddLink command joins.
    engine::Ref<engine::Node> newPointParent;
    engine::Ref<WayPoint> linkFrom, linkTo;

    const std::vector<engine::Ref<WayPoint>>& WayPoints() const { return wayPoints; }

    void Initialize() {}

    void RegisterWP(WayPoint* wp);
    void RegisterLink(WayLink* wl);
    WayPoint* AddPoint(engine::Node* parent);
    WayLink* AddLink(WayPoint* p1, WayPoint* p2);
    WayPoint* GetNearestPoint(engine::Vec3 pos) const;
    WayPoint* GetNextMovePoint(const WayPoint* current, const WayPoint* next, bool isBuiltOnly) const;
    // current ... next, or empty when there is no route.
    std::vector<WayPoint*> GetMovePath(WayPoint* current, const WayPoint* next, bool isBuiltOnly) const;
    bool IsLinkAdded(const WayPoint* p1, const WayPoint* p2, bool isBuiltOnly) const;
    void DestroyPoints();
    void DestroyLinks();
    void BuildPath();
    void BuildBuiltPath();

    // Commands: the operations above on the authoring fields.
    void AddPointCommand();
    void AddLinkCommand();

    // The live singleton for a live script; for a script of a file being edited, the system of
    // that file.
    static WayPointSystem* ForScript(const engine::Script& s);
    // Registers the points and links of this file that were never created (editing).
    void GatherUncreated();

    // The route search of BuildPath: the second point of the route it finds from `from` to
    // `to` over all links (or built ones), or null when `to` is unreachable.
    WayPoint* SearchNextPoint(WayPoint* from, WayPoint* to, bool builtOnly);

    static void Describe(engine::TypeBuilder<WayPointSystem>& t);

private:
    void Fill(PathMap& map, bool builtOnly, bool logPairs);
    void Index(bool builtOnly, std::initializer_list<WayPoint*> extra = {});
    int IndexOf(WayPoint* p);
    WayPoint* Search(int from, int to);
    const PathMap& Table(bool isBuiltOnly) const { return isBuiltOnly ? pathMapBuilt : pathMap; }

    // Search scratch, kept between calls so that a build allocates once.
    struct Route {
        int point;
        float length;
        int parent;
    };
    std::vector<WayPoint*> points_;
    std::unordered_map<const WayPoint*, int> indexOf_;
    std::vector<engine::Vec3> positions_;
    struct Edge {
        int to;
        float length;  // straight distance, as the route's length adds it up
    };
    std::vector<std::vector<Edge>> neighbours_;
    std::vector<Route> routes_;
    std::vector<int> queue_;
    std::vector<float> best_;
    std::vector<char> known_;
};
