/*
 * Builds small waypoint graphs in a test scene and checks the routes found over them, the upkeep
 * of the point and link lists, and the designer's commands. Points are placed first, then linked,
 * and a path table is built from them; lookups by WayPointSystem read that table, so a test that
 * changes the graph builds it before asking for a next hop. PathFinder works from the same points
 * but counts hops over built links, where WayPointSystem compares distances, and the later tests
 * set the two against each other. Many checks read the captured log, since the number of stored
 * paths and the refusals are reported there.
 */
#include "game/motion/WayPointSystem.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "engine/core/Random.h"
#include "game/motion/PathFinder.h"
#include "game/motion/PathFindingPoint.h"
#include "game/motion/WayLink.h"
#include "game/motion/WayPoint.h"
#include "support/TestEngine.h"

namespace {

using engine::Vec3;

// The scene holds one WayPointSystem and a separate node that receives the links. Points are kept
// by name so that the tests can speak of routes as strings.
class WayGraphTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        system = AddNode("Ways")->AddScript<WayPointSystem>();
        links = AddNode("Links");
        system->wayLinksTr = links;
    }
    // Adds a point that serves both searches: PathFindingPoint for PathFinder and WayPoint for the
    // system. The position is set before the scripts are added. Names must differ within a test,
    // as a second point of the same name replaces the first in byName.
    WayPoint* Point(const std::string& name, Vec3 at) {
        engine::Node* n = AddNode(name);
        n->transform.SetPosition(at);
        n->AddScript<PathFindingPoint>();
        WayPoint* wp = n->AddScript<WayPoint>();
        byName[name] = wp;
        return wp;
    }
    // Links two points already made with Point; an unknown name throws from at(). The result is
    // null when AddLink refuses, as it does for a pair already linked, and Build is then skipped.
    WayLink* Link(const std::string& a, const std::string& b, bool built = true) {
        WayLink* l = system->AddLink(byName.at(a), byName.at(b));
        if (l && built) l->Build();
        return l;
    }
    // Turns the next hop into a name, with "none" for a null answer, so that a missing route
    // compares as plainly as a found one.
    std::string Next(const std::string& from, const std::string& to, bool builtOnly = false) {
        WayPoint* p = system->GetNextMovePoint(byName.at(from), byName.at(to), builtOnly);
        return p ? p->node().name() : "none";
    }
    WayPointSystem* system = nullptr;
    engine::Node* links = nullptr;
    std::map<std::string, WayPoint*> byName;
};

TEST_F(WayGraphTest, NextHopsOnATriangleWithTwoLinks) {
    Point("A", {0, 0, 0});
    Point("B", {1, 0, 0});
    Point("C", {2, 0, 0});
    Link("A", "B");
    Link("B", "C");
    system->BuildPath();
    EXPECT_EQ(Next("A", "C"), "B");
    EXPECT_EQ(Next("A", "B"), "B");
    EXPECT_EQ(Next("A", "A"), "A");
    EXPECT_EQ(Next("C", "A"), "B");
    // One "Contains" line is logged for each stored pair. Three connected points give 3 x 3 = 9,
    // as A => A counts too.
    EXPECT_EQ(log.Count("Contains "), 9);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Contains A (WayPoint) => C (WayPoint)"));
    EXPECT_EQ(log.Count("Created paths: "), 1);
    EXPECT_TRUE(log.Contains("Created paths: 9"));
    EXPECT_FLOAT_EQ(byName["A"]->wayLinks[0]->distance, 1);

    std::vector<std::string> route;
    // The whole route includes both ends, unlike the next hop, which leaves out the start.
    for (WayPoint* p : system->GetMovePath(byName["A"], byName["C"], false)) route.push_back(p->node().name());
    EXPECT_EQ(route, (std::vector<std::string>{"A", "B", "C"}));
}

// A square with a long diagonal A-C: the shortest way from A to D by distance goes round
// (A-B-D is 2), the direct-link rule still sends A to C when they are linked.
TEST_F(WayGraphTest, TheShortestRouteByDistanceAndTheDirectLinkRule) {
    // The lengths are A-C 5, C-D about 4.12, A-B 1 and B-D 1. From A to D the way by C is about
    // 9.12 and the way by B is 2, so a search that kept the first route it met would answer C.
    Point("A", {0, 0, 0});
    Point("B", {1, 0, 0});
    Point("D", {1, 0, 1});
    Point("C", {0, 0, 5});
    Link("A", "C");  // first of A's links: a search meets C first
    Link("C", "D");
    Link("A", "B");
    Link("B", "D");
    system->BuildPath();
    EXPECT_EQ(Next("A", "D"), "B");
    EXPECT_EQ(Next("A", "C"), "C");  // linked: next is the target, however long the link
    EXPECT_EQ(Next("B", "C"), "D");  // B-D-C (5.1) beats B-A-C (6), which the search met first
}

TEST_F(WayGraphTest, UnconnectedPartsAndBuiltOnlyLookups) {
    Point("A", {0, 0, 0});
    Point("B", {1, 0, 0});
    Point("X", {9, 0, 0});
    Point("Y", {9, 0, 1});
    Link("A", "B");
    // The third argument leaves X-Y unbuilt. The general table still counts this link; the built
    // one must not.
    Link("X", "Y", false);
    system->BuildPath();
    EXPECT_EQ(Next("A", "X"), "none");
    // With no route the result is an empty list, without even the starting point in it.
    EXPECT_TRUE(system->GetMovePath(byName["A"], byName["Y"], false).empty());
    EXPECT_TRUE(log.Contains("Created paths: 8"));  // A,B among themselves and X,Y: 4 + 4

    EXPECT_EQ(Next("A", "B", true), "none");  // pathMapBuilt is still empty
    system->BuildBuiltPath();
    EXPECT_EQ(Next("A", "B", true), "B");
    EXPECT_EQ(Next("X", "Y", true), "none");  // that link is not built
    // The count is still 1 after BuildBuiltPath, so filling the built table writes no such line of
    // its own.
    EXPECT_EQ(log.Count("Created paths: "), 1);
}

TEST_F(WayGraphTest, LinksAndPointsAreMadeOnceAndFoundAgain) {
    WayPoint* a = Point("A", {0, 0, 0});
    WayPoint* b = Point("B", {3, 0, 4});
    EXPECT_EQ(system->wayPoints.size(), 2u);
    WayLink* l = system->AddLink(a, b);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->node().name(), "WayLink");
    EXPECT_EQ(l->node().parent(), links);
    EXPECT_TRUE(l->isInitialized);
    // A link has no direction: B-A is the same link as A-B, and asking for it again returns null
    // and leaves the child count and wayLinks at one.
    EXPECT_EQ(system->AddLink(b, a), nullptr);  // linked already: nothing made
    EXPECT_EQ(system->AddLink(a, nullptr), nullptr);
    EXPECT_EQ(links->childCount(), 1);
    EXPECT_EQ(system->wayLinks.size(), 1u);
    EXPECT_EQ(l->GetInverse(a), b);
    EXPECT_EQ(l->GetInverse(l->GetInverse(a)), a);
    // The last argument asks for built links. A link made by AddLink is not built until Build is
    // called, so the same pair gives true and then false here.
    EXPECT_TRUE(system->IsLinkAdded(a, b, false));
    EXPECT_FALSE(system->IsLinkAdded(a, b, true));
    l->Build();
    EXPECT_TRUE(system->IsLinkAdded(b, a, true));

    EXPECT_EQ(system->GetNearestPoint({2, 0, 3}), b);
    // The point (1.5, 0, 2) lies 2.5 from both (0,0,0) and (3,0,4). The squares are exact in
    // float, so this is a true tie and the order of wayPoints decides it.
    EXPECT_EQ(system->GetNearestPoint({1.5f, 0, 2}), a);  // equally far: the first wins

    WayPoint* made = system->AddPoint(links);
    EXPECT_EQ(made->node().name(), "WayPoint");
    EXPECT_EQ(made->node().parent(), links);
    EXPECT_EQ(system->wayPoints.size(), 3u);

    // Setting a null end is refused with an error and the link keeps both its old ends; P2 is
    // still b afterwards.
    l->SetWayPoints(a, nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Cant set empty p1, p2"));
    EXPECT_EQ(l->P2(), b);
}

TEST_F(WayGraphTest, DestroyingPointsAndLinksEmptiesTheListsAtTheEndOfTheFrame) {
    Point("A", {0, 0, 0});
    Point("B", {1, 0, 0});
    WayLink* l = Link("A", "B");
    // A Ref turns false once its node is destroyed, so these can be tested after the destruction,
    // when a raw pointer could not be used.
    engine::Ref<engine::Node> linkNode(&l->node()), pointNode(&byName["A"]->node());
    system->DestroyLinks();  // outside a frame, as a tool runs it: at once
    EXPECT_FALSE(linkNode);
    EXPECT_TRUE(system->wayLinks.empty());
    system->DestroyPoints();
    EXPECT_FALSE(pointNode);
    EXPECT_TRUE(system->wayPoints.empty());
}

// The route search as written: a queue of whole routes and the best length per point.
WayPoint* ReferenceNextPoint(WayPoint* from, WayPoint* to) {
    auto length = [](const std::vector<WayPoint*>& r) {
        float l = 0;
        for (size_t i = 1; i < r.size(); ++i)
            l += engine::math::Distance(r[i - 1]->node().transform.position(), r[i]->node().transform.position());
        return l;
    };
    // Starts with the route that holds just the starting point. Routes are taken from the front,
    // so those with fewer hops are extended first.
    std::deque<std::vector<WayPoint*>> queue{{from}};
    // The starting point has no entry, so a route may step back to it once, but going on from
    // there is longer than what is recorded and stops.
    std::map<WayPoint*, float> best;
    std::vector<WayPoint*> result;
    while (!queue.empty()) {
        std::vector<WayPoint*> route = queue.front();
        queue.pop_front();
        for (WayPoint* n : route.back()->GetNeighborPoints()) {
            std::vector<WayPoint*> longer = route;
            longer.push_back(n);
            const float l = length(longer);
            auto it = best.find(n);
            // Strictly shorter is required. On a tie the route met first stays, which is the
            // behaviour the compared search must match; the same test also ends the loop, as a
            // point is queued again just when its length drops.
            if (it != best.end() && !(l < it->second)) continue;
            best[n] = l;
            // A route that reaches the target is kept as the answer so far and not extended. The
            // queue still runs dry, so a shorter route with more hops can replace it.
            if (n == to) result = longer;
            else queue.push_back(longer);
        }
    }
    // Element 0 is the start, so element 1 is the next hop. An unreachable target leaves the
    // result empty and gives null.
    return result.size() >= 2 ? result[1] : nullptr;
}

// Grids with ties (unit steps and diagonals) and jittered ones: the search BuildPath uses gives
// the next hop of the search as written for every pair.
TEST_F(WayGraphTest, TheRouteSearchGivesTheAnswersOfTheSearchAsWrittenTiesIncluded) {
    // Without jitter many routes have equal length and the tie rule is tested; with 0.35 the
    // lengths vary. Neighbours in a row stay at least 1 - 0.7 = 0.3 apart, so no two of them fall
    // together.
    for (float jitter : {0.0f, 0.35f}) {
        // The fixed seed gives the same jittered grid in each run, so a failure can be repeated.
        engine::Random::InitState(11);
        std::vector<WayPoint*> pts;
        const int side = 5;
        for (int i = 0; i < side * side; ++i)
            pts.push_back(Point("G" + std::to_string(jitter) + "_" + std::to_string(i),
                                {static_cast<float>(i % side) + engine::Random::Range(-jitter, jitter), 0,
                                 static_cast<float>(i / side) + engine::Random::Range(-jitter, jitter)}));
        // Links each point to its right and lower neighbours, and on even indices to the lower
        // right one as well. For side 5 that makes 20 + 20 + 8 = 48 links. The modulo test keeps
        // the last column from being joined to the start of the next row.
        for (int i = 0; i < side * side; ++i) {
            if ((i + 1) % side) system->AddLink(pts[i], pts[i + 1]);
            if (i + side < side * side) system->AddLink(pts[i], pts[i + side]);
            if ((i + 1) % side && i + side < side * side && i % 2 == 0) system->AddLink(pts[i], pts[i + side + 1]);
        }
        int compared = 0;
        for (WayPoint* a : pts)
            for (WayPoint* b : pts) {
                // Linked pairs are left out, as the direct-link rule settles those without a
                // search.
                if (a == b || a->TryGetLinkToPoint(b)) continue;
                WayPoint* want = ReferenceNextPoint(a, b);
                ASSERT_EQ(system->SearchNextPoint(a, b, false), want) << a->node().name() << " -> " << b->node().name();
                ++compared;
            }
        // Guards against a loop that skips nearly everything. 25 x 24 = 600 ordered pairs less 2 x
        // 48 linked ones leaves 504 for each grid.
        EXPECT_GT(compared, 400);
        // Clears the first grid so that the second is searched alone. The jitter is part of the
        // point names, which keeps them distinct in byName.
        system->DestroyLinks();
        system->DestroyPoints();
    }
}

TEST_F(WayGraphTest, TheDesignersEditsRunByName) {
    WayPoint* a = Point("A", {0, 0, 0});
    WayPoint* b = Point("B", {2, 0, 0});
    // The operations are looked up by name and called with an empty argument list. What they need
    // comes from fields set beforehand: newPointParent for AddPoint, linkFrom and linkTo for
    // AddLink.
    auto run = [&](const char* op) { system->Type().FindOp(op)->call(*system, {}); };
    system->newPointParent = links;
    run("AddPoint");
    EXPECT_EQ(system->wayPoints.size(), 3u);
    system->linkFrom = a;
    system->linkTo = b;
    run("AddLink");
    EXPECT_TRUE(system->IsLinkAdded(a, b, false));
    // The same two points again: the command makes no second link and says so with a warning.
    run("AddLink");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "are linked already"));
    run("BuildPath");
    EXPECT_TRUE(log.Contains("Created paths: 5"));  // A-A, A-B, B-A, B-B and the new point with itself
    run("DestroyLinks");
    run("DestroyPoints");
    EXPECT_TRUE(system->wayPoints.empty());
    EXPECT_TRUE(system->wayLinks.empty());
}

// A file open for authoring: its scripts exist with their fields but none was ever created, so
// nothing registered itself; the designer's operations find the points and links in the file.
TEST_F(WayGraphTest, TheDesignersEditsWorkOnAFileThatIsNotPlaying) {
    // The tree is owned by this pointer and never joins the scene, which is what keeps its scripts
    // from being created.
    auto root = std::make_unique<engine::Node>("Square");
    auto* ways = root->AddScript<WayPointSystem>();
    auto* finder = root->AddScript<PathFinder>();
    engine::Node* linksNode = root->CreateChild("Links");
    ways->wayLinksTr = linksNode;
    std::vector<WayPoint*> pts;
    for (int i = 0; i < 3; ++i) {
        engine::Node* n = root->CreateChild("Q" + std::to_string(i));
        n->transform.SetLocalPosition({static_cast<float>(i), 0, 0});
        n->AddScript<PathFindingPoint>();
        pts.push_back(n->AddScript<WayPoint>());
    }
    auto* first = linksNode->CreateChild("L0")->AddScript<WayLink>();
    // The ends are written straight into the fields, as loading a file would leave them.
    first->p1 = pts[0];
    first->p2 = pts[1];
    first->isBuilt = true;
    auto run = [&](engine::Script& s, const char* command) { s.Type().FindCommand(command)->call(s); };

    ways->linkFrom = pts[1];
    ways->linkTo = pts[2];
    run(*ways, "AddLink");
    // Two links, though just one was added: the command gathered the existing L0 from the tree
    // before adding its own.
    ASSERT_EQ(ways->wayLinks.size(), 2u);
    EXPECT_EQ(linksNode->childCount(), 2);
    // The added link starts unbuilt. PathFinder counts built links, so without this call the
    // middle point would have one movement instead of the two expected below.
    ways->wayLinks[1]->Build();
    run(*ways, "BuildPath");
    EXPECT_TRUE(log.Contains("Created paths: 9"));
    EXPECT_EQ(ways->GetNextMovePoint(pts[0], pts[2], false), pts[1]);
    run(*finder, "InitPathPointsFromWaypointSystem");
    EXPECT_TRUE(finder->isInitialized());
    EXPECT_EQ(pts[1]->node().GetScript<PathFindingPoint>()->AvailableMovements().size(), 2u);
    run(*ways, "AddPoint");
    EXPECT_EQ(ways->wayPoints.size(), 4u);
    run(*ways, "DestroyLinks");
    EXPECT_EQ(linksNode->childCount(), 0);  // at once while editing
}

// Adds a PathFinder on a node of its own to the waypoint scene. A test must lay out its points and
// links before calling InitPathPointsFromWaypointSystem, which takes them over into the finder.
class PathFinderTest : public WayGraphTest {
protected:
    void SetUp() override {
        WayGraphTest::SetUp();
        finder = AddNode("Finder")->AddScript<PathFinder>();
    }
    // Asks the finder for a route and returns its names. A null entry in the path becomes "none",
    // so a request from a null point can be checked like the others.
    std::vector<std::string> Route(const std::string& from, const std::string& to) {
        std::vector<engine::Ref<PathFindingPoint>> path;
        finder->BuildPath(Pfp(from), Pfp(to), path);
        std::vector<std::string> out;
        for (auto& p : path) out.push_back(p ? p->node().name() : "none");
        return out;
    }
    // Translates a name into its PathFindingPoint. The name "none" gives null on purpose, for the
    // tests of bad requests.
    PathFindingPoint* Pfp(const std::string& name) {
        return name == "none" ? nullptr : byName.at(name)->node().GetScript<PathFindingPoint>();
    }
    PathFinder* finder = nullptr;
};

// A ring of short links S-1-2-3-T and a long direct chord S-X-T: fewest hops go by X, the
// shortest distance by the ring.
TEST_F(PathFinderTest, AFewestHopRouteDiffersFromTheShortestOne) {
    // The ring is about 1.12 + 1 + 1 + 1.12 = 4.24 long in four hops. The way by X is about 20.1
    // twice, 40.2 in all, but takes two hops.
    Point("S", {0, 0, 0});
    Point("P1", {1, 0, 0.5f});
    Point("P2", {2, 0, 0.5f});
    Point("P3", {3, 0, 0.5f});
    Point("T", {4, 0, 0});
    Point("X", {2, 0, -20});
    Link("S", "P1");
    Link("P1", "P2");
    Link("P2", "P3");
    Link("P3", "T");
    Link("S", "X");
    Link("X", "T");
    ASSERT_TRUE(finder->InitPathPointsFromWaypointSystem());
    EXPECT_TRUE(finder->isInitialized());
    EXPECT_EQ(Route("S", "T"), (std::vector<std::string>{"S", "X", "T"}));
    // Needed for GetMovePath, which reads the system's table. The finder's route above was found
    // without it.
    system->BuildPath();
    std::vector<std::string> shortest;
    for (WayPoint* p : system->GetMovePath(byName["S"], byName["T"], false)) shortest.push_back(p->node().name());
    EXPECT_EQ(shortest, (std::vector<std::string>{"S", "P1", "P2", "P3", "T"}));

    EXPECT_EQ(Route("S", "P1"), (std::vector<std::string>{"S", "P1"}));  // a neighbour: both
    EXPECT_EQ(Route("S", "S"), (std::vector<std::string>{"S", "S"}));    // itself: twice
}

TEST_F(PathFinderTest, OnlyBuiltLinksCountAndBadRequestsSaySo) {
    Point("A", {0, 0, 0});
    Point("B", {1, 0, 0});
    Point("C", {2, 0, 0});
    Link("A", "B");
    Link("B", "C", false);
    ASSERT_TRUE(finder->InitPathPointsFromWaypointSystem());
    // B has two links but one movement, since B-C is not built.
    EXPECT_EQ(Pfp("B")->AvailableMovements().size(), 1u);
    EXPECT_EQ(Route("A", "C"), (std::vector<std::string>{"A"}));  // unreachable: no route, no crash

    // From a null start the path holds that one null entry, and two errors are logged: one for the
    // request and one for the next point.
    EXPECT_EQ(Route("none", "C"), (std::vector<std::string>{"none"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Are you sure you want go from (null) to (C)"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Next point is null, sorry"));
    Route("A", "none");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Target Point is null, sorry"));

    engine::Node* probe = AddNode("Probe");
    // At 1.9 the probe is 0.1 from C and 0.9 from B.
    probe->transform.SetPosition({1.9f, 0, 0});
    EXPECT_EQ(finder->GetTheNearestPathFindingPoint(probe), Pfp("C"));
    EXPECT_EQ(finder->GetSpiderPoint(), Pfp("A"));
    // The choice is random, so it is drawn twenty times; a single draw could miss a repeat of the
    // current point by luck.
    for (int i = 0; i < 20; ++i) EXPECT_NE(finder->GetNextRandomPoint(Pfp("B")), Pfp("B"));
}

TEST_F(PathFinderTest, TooFewPointsFailTheInitialisation) {
    // No points and too few points are separate failures with separate messages. Two points are
    // still too few, while the test above succeeds with three.
    EXPECT_FALSE(finder->InitPathPointsFromWaypointSystem());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Empty waypoints"));
    Point("A", {0, 0, 0});
    Point("B", {1, 0, 0});
    EXPECT_FALSE(finder->InitPathPointsFromWaypointSystem());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Not enough points to build a path"));
    EXPECT_FALSE(finder->isInitialized());
}

}  // namespace
