/*
 * Checks ray queries against box, sphere, capsule and mesh colliders placed in a running test
 * engine. The fixture's helpers build nodes with colliders, and the tests cast rays, mostly along
 * +Z, whose hit distances can be worked out by hand. Beyond the geometry they cover layer masks,
 * triggers, disabled or destroyed colliders, and how soon a query sees a moved node or a changed
 * shape. The later tests check that the search stays correct on a fine mesh and narrow among a
 * thousand boxes, that colliders load from scene content, and that queries without an engine find
 * nothing.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestEngine.h"

using engine::BoxCollider;
using engine::Physics;
using engine::Ray;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kEps = 1e-4f;

void ExpectNear(Vec3 got, Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, kEps) << what << ": expected (" << want.x << ", " << want.y << ", " << want.z << ")";
    EXPECT_NEAR(got.y, want.y, kEps) << what;
    EXPECT_NEAR(got.z, want.z, kEps) << what;
}

class RaycastTest : public testing_support::EngineTest {
protected:
    BoxCollider* Box(const std::string& name, Vec3 pos, Vec3 size = Vec3(1), engine::Node* parent = nullptr) {
        engine::Node* n = AddNode(name, parent);
        n->transform.SetLocalPosition(pos);
        auto* b = n->AddScript<BoxCollider>();
        b->size = size;
        return b;
    }
    // A unit quad in the XY plane facing -Z, texture coordinates (0,0) bottom-left to (1,1) top-right.
    engine::MeshCollider* Quad(const std::string& name, Vec3 pos) {
        engine::Node* n = AddNode(name);
        n->transform.SetLocalPosition(pos);
        auto* m = n->AddScript<engine::MeshCollider>();
        std::vector<Vec3> v{{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        std::vector<uint32_t> t{0, 1, 2, 0, 2, 3};
        // Each texture coordinate is the vertex position plus 0.5, so a test can read the expected
        // value straight off the ray: x = 0.4 gives u = 0.9.
        std::vector<Vec2> uv{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        EXPECT_TRUE(m->SetMesh(v, t, uv));
        return m;
    }
    static Ray Forward(Vec3 from) { return Ray(from, Vec3(0, 0, 1)); }
    // A miss turns into a name no node here has, so a comparison fails with readable text instead
    // of reading an empty optional.
    static std::string NameOf(const std::optional<engine::RaycastHit>& h) { return h ? h->node()->name() : "<none>"; }
};

TEST_F(RaycastTest, NearestColliderComesFirstAndRaycastAllIsSorted) {
    // Created out of distance order, so a list in creation order would not pass for a sorted one.
    Box("Far", {0, 0, 10});
    Box("Near", {0, 0, 4});
    Box("Middle", {0, 0, 7});
    Box("Aside", {5, 0, 5});

    auto hit = Physics::Raycast(Forward({0, 0, 0}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(NameOf(hit), "Near");
    // The box at z = 4 is 1 deep, so its near face lies at 4 - 0.5 = 3.5.
    EXPECT_NEAR(hit->distance, 3.5f, kEps);
    ExpectNear(hit->point, {0, 0, 3.5f}, "point");
    ExpectNear(hit->normal, {0, 0, -1}, "normal");
    EXPECT_EQ(hit->collider->node().name(), "Near");

    auto all = Physics::RaycastAll(Forward({0, 0, 0}));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].node()->name(), "Near");
    EXPECT_EQ(all[1].node()->name(), "Middle");
    EXPECT_EQ(all[2].node()->name(), "Far");
}

TEST_F(RaycastTest, MaxDistanceCutsOffFartherColliders) {
    Box("A", {0, 0, 5});
    EXPECT_FALSE(Physics::Raycast(Forward({0, 0, 0}), 4.0f));
    EXPECT_TRUE(Physics::Raycast(Forward({0, 0, 0}), 4.6f));
    EXPECT_TRUE(Physics::RaycastAll(Forward({0, 0, 0}), 4.0f).empty());
}

TEST_F(RaycastTest, LayerNamesAndMasks) {
    EXPECT_EQ(engine::LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(engine::LayerMask::NameToLayer("TransparentFX"), 1);
    EXPECT_EQ(engine::LayerMask::NameToLayer("NoSuchLayer"), -1);
    EXPECT_EQ(engine::LayerMask::LayerToName(1), "TransparentFX");
    // Layer n is bit n, so layers 0 and 1 give 0b01 | 0b10; a name without a layer adds no bit
    // instead of failing.
    EXPECT_EQ(engine::LayerMask::GetMask("Default", "TransparentFX"), 0b11);
    EXPECT_EQ(engine::LayerMask::GetMask("TransparentFX", "NoSuchLayer"), 0b10);

    // The layers run 1, 5, 0 from near to far, so a query that ignored its mask would return OnFx
    // where OnDefault or OnLayer5 is expected.
    BoxCollider* fx = Box("OnFx", {0, 0, 3});
    fx->node().layer = 1;
    BoxCollider* other = Box("OnLayer5", {0, 0, 6});
    other->node().layer = 5;
    Box("OnDefault", {0, 0, 9});

    EXPECT_EQ(NameOf(Physics::Raycast(Forward({0, 0, 0}))), "OnFx");
    EXPECT_EQ(NameOf(Physics::Raycast(Forward({0, 0, 0}), Physics::kInfinity, engine::LayerMask::GetMask("Default"))), "OnDefault");
    EXPECT_EQ(NameOf(Physics::Raycast(Forward({0, 0, 0}), 200, engine::LayerMask::GetMask("Default", "TransparentFX"))), "OnFx");
    EXPECT_EQ(NameOf(Physics::Raycast(Forward({0, 0, 0}), Physics::kInfinity, 1 << 5)), "OnLayer5");
    EXPECT_FALSE(Physics::Raycast(Forward({0, 0, 0}), Physics::kInfinity, 0));
    // A layer change after the first query is seen at once.
    fx->node().layer = 0;
    EXPECT_EQ(NameOf(Physics::Raycast(Forward({0, 0, 0}), Physics::kInfinity, engine::LayerMask::GetMask("Default"))), "OnFx");
}

TEST_F(RaycastTest, DisabledInactiveAndDestroyedCollidersAreIgnored) {
    BoxCollider* a = Box("A", {0, 0, 2});
    BoxCollider* b = Box("B", {0, 0, 4});
    Box("C", {0, 0, 6});
    ASSERT_EQ(NameOf(Physics::Raycast(Forward({0, 0, 0}))), "A");

    a->SetEnabled(false);
    EXPECT_EQ(NameOf(Physics::Raycast(Forward({0, 0, 0}))), "B");
    b->node().SetActive(false);
    EXPECT_EQ(NameOf(Physics::Raycast(Forward({0, 0, 0}))), "C");
    a->SetEnabled(true);
    EXPECT_EQ(NameOf(Physics::Raycast(Forward({0, 0, 0}))), "A");

    // Only the script goes; node A stays in the scene without a collider. B is still inactive, so
    // C is next.
    engine::Destroy(a);  // takes effect at the end of the frame
    Frames(1);
    EXPECT_EQ(NameOf(Physics::Raycast(Forward({0, 0, 0}))), "C");
    b->node().SetActive(true);
    EXPECT_EQ(NameOf(Physics::Raycast(Forward({0, 0, 0}))), "B");
    engine::Destroy(&b->node());
    Frames(1);
    EXPECT_EQ(NameOf(Physics::Raycast(Forward({0, 0, 0}))), "C");
    EXPECT_EQ(engine::PhysicsWorld::Current()->colliderCount(), 1u);
}

TEST_F(RaycastTest, TriggersAreHitOnlyWhileQueriesHitTriggers) {
    Box("Trigger", {0, 0, 2})->isTrigger = true;
    Box("Solid", {0, 0, 4});
    EXPECT_EQ(NameOf(Physics::Raycast(Forward({0, 0, 0}))), "Trigger");
    Physics::queriesHitTriggers = false;
    EXPECT_EQ(NameOf(Physics::Raycast(Forward({0, 0, 0}))), "Solid");
}

TEST_F(RaycastTest, BoxesFollowScaleRotationAndParents) {
    struct Case {
        const char* name;
        Vec3 position, eulerDegrees, scale;
        Ray ray;
        bool hits;
        float distance;
        Vec3 normal;
    };
    // Half the diagonal of a unit square, about 0.7071: turned by 45 degrees the box reaches that
    // far toward the ray, so it is hit at about 4.2929.
    const float halfDiagonal = std::sqrt(2.0f) * 0.5f;
    // An extent of s around z = 5 puts the near face at 5 - s / 2: scale 3 along z gives 3.5.
    // Turning a box stretched to 4 along x by 90 degrees lays that length along z, so it is hit at
    // 3 and the ray at x = 1.8 misses it.
    const Case cases[] = {
        {"plain", {0, 0, 5}, {0, 0, 0}, {1, 1, 1}, Forward({0, 0, 0}), true, 4.5f, {0, 0, -1}},
        {"off to the side", {0, 0, 5}, {0, 0, 0}, {1, 1, 1}, Forward({0.8f, 0, 0}), false, 0, {}},
        {"stretched along x reaches the side ray", {0, 0, 5}, {0, 0, 0}, {4, 1, 1}, Forward({1.8f, 0, 0}), true, 4.5f, {0, 0, -1}},
        {"stretched along z is hit sooner", {0, 0, 5}, {0, 0, 0}, {1, 1, 3}, Forward({0, 0, 0}), true, 3.5f, {0, 0, -1}},
        {"turned 45 degrees about y shows an edge", {0, 0, 5}, {0, 45, 0}, {1, 1, 1}, Forward({0, 0, 0}), true, 5 - halfDiagonal, {}},
        {"turned 90 about y keeps a stretched box across x", {0, 0, 5}, {0, 90, 0}, {4, 1, 1}, Forward({1.8f, 0, 0}), false, 0, {}},
        {"turned 90 about y makes it deep", {0, 0, 5}, {0, 90, 0}, {4, 1, 1}, Forward({0, 0, 0}), true, 3, {0, 0, -1}},
        {"hit from the side", {0, 0, 5}, {0, 0, 0}, {1, 1, 1}, Ray({-5, 0, 5}, {1, 0, 0}), true, 4.5f, {-1, 0, 0}},
        {"hit from above", {0, 0, 5}, {0, 0, 0}, {2, 2, 2}, Ray({0, 10, 5}, {0, -1, 0}), true, 9, {0, 1, 0}},
        {"zero scale is never hit", {0, 0, 5}, {0, 0, 0}, {0, 0, 0}, Forward({0, 0, 0}), false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxCollider* b = Box(c.name, c.position);
        b->node().transform.SetLocalEulerAngles(c.eulerDegrees);
        b->node().transform.SetLocalScale(c.scale);
        auto hit = Physics::Raycast(c.ray);
        EXPECT_EQ(hit.has_value(), c.hits);
        if (hit && c.hits) {
            EXPECT_NEAR(hit->distance, c.distance, kEps);
            ExpectNear(hit->point, c.ray.GetPoint(c.distance), "point");
            // A zero normal in the table means the direction is not checked: at the 45 degree edge
            // two faces meet and either may be reported. Its length is checked regardless.
            if (c.normal != Vec3(0)) ExpectNear(hit->normal, c.normal, "normal");
            EXPECT_NEAR(glm::length(hit->normal), 1.0f, kEps);
        }
        // Removed at once rather than at the end of the frame, because no frame runs here and the
        // next case's box stands at the same place.
        engine::Engine::Current().DestroyImmediate(&b->node());
    }

    // A parent's scale and rotation apply too.
    engine::Node* parent = AddNode("Parent");
    parent->transform.SetLocalPosition({10, 0, 0});
    parent->transform.SetLocalScale({2, 2, 2});
    parent->transform.SetLocalEulerAngles({0, 90, 0});
    // The local offset (0, 0, 1) doubles to (0, 0, 2), the quarter turn about y takes it to (2, 0,
    // 0), and the parent adds (10, 0, 0). The box's near face is then at z = -1, 9 units from the
    // ray's start at z = -10.
    Box("Child", {0, 0, 1}, Vec3(1), parent);  // child sits at (12, 0, 0), 2 units wide
    auto hit = Physics::Raycast(Ray({12, 0, -10}, {0, 0, 1}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(NameOf(hit), "Child");
    EXPECT_NEAR(hit->distance, 9, kEps);
}

TEST_F(RaycastTest, MovedNodesAndChangedShapesAreSeenByTheNextQuery) {
    BoxCollider* b = Box("Mover", {0, 0, 5});
    ASSERT_TRUE(Physics::Raycast(Forward({0, 0, 0})));
    EXPECT_FALSE(b->NeedsSync());  // the cache settles after a query
    b->node().transform.SetLocalPosition({3, 0, 5});
    EXPECT_FALSE(Physics::Raycast(Forward({0, 0, 0})));
    EXPECT_TRUE(Physics::Raycast(Forward({3, 0, 0})));
    // A width of 8 around x = 3 covers -1 to 7, so the ray at x = 0 hits again.
    b->SetSize({8, 1, 1});  // a shape change, not a transform change
    EXPECT_TRUE(Physics::Raycast(Forward({0, 0, 0})));
    b->SetCenter({0, 5, 0});
    EXPECT_FALSE(Physics::Raycast(Forward({0, 0, 0})));
    EXPECT_TRUE(Physics::Raycast(Forward({0, 5, 0})));
    // A direct field write (as content and animation make) is seen from the next step on.
    b->size = {1, 1, 1};
    b->center = {0, 0, 0};
    // A direct write bypasses the setters, so a frame runs before the queries expect the small box
    // back at x = 3, y = 0.
    Frames(1);
    EXPECT_FALSE(Physics::Raycast(Forward({0, 5, 0})));
    EXPECT_FALSE(Physics::Raycast(Forward({0, 0, 0})));
    EXPECT_TRUE(Physics::Raycast(Forward({3, 0, 0})));
}

TEST_F(RaycastTest, SpheresAndCapsules) {
    engine::Node* s = AddNode("Sphere");
    s->transform.SetLocalPosition({0, 0, 10});
    s->transform.SetLocalScale({1, 3, 1});  // radius follows the largest axis: 0.5 * 3
    s->AddScript<engine::SphereCollider>();
    auto hit = Physics::Raycast(Forward({0, 0, 0}));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 8.5f, kEps);
    ExpectNear(hit->normal, {0, 0, -1}, "sphere normal");
    EXPECT_FALSE(Physics::Raycast(Forward({0, 0, 10})));  // starting inside does not count
    // The radius comes out as 1.5 in all directions, even though the x scale is 1: x = 1.6 is just
    // outside it.
    EXPECT_FALSE(Physics::Raycast(Forward({1.6f, 0, 0})));

    engine::Node* c = AddNode("Capsule");
    c->transform.SetLocalPosition({20, 0, 10});
    auto* cap = c->AddScript<engine::CapsuleCollider>();
    cap->radius = 0.5f;
    cap->height = 4;  // segment from y = -1.5 to 1.5
    // Side of the body, then the rounded top, then just above it.
    hit = Physics::Raycast(Forward({20, 1, 0}));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 9.5f, kEps);
    ExpectNear(hit->normal, {0, 0, -1}, "capsule side normal");
    hit = Physics::Raycast(Ray({20, 10, 10}, {0, -1, 0}));
    ASSERT_TRUE(hit);
    // The total height of 4 includes the caps, so the top is at y = 2, 8 units below the ray's
    // start; the ray at y = 2.1 passes above it.
    EXPECT_NEAR(hit->distance, 8, kEps);
    ExpectNear(hit->normal, {0, 1, 0}, "capsule cap normal");
    EXPECT_FALSE(Physics::Raycast(Forward({20, 2.1f, 0})));
    // Along x instead: now the ray at y = 1 passes over it.
    cap->SetDirection(engine::CapsuleCollider::Axis::X);
    EXPECT_FALSE(Physics::Raycast(Forward({20, 1, 0})));
    // x = 21.5 is the end of the segment, 20 + 1.5, where the body still has its full radius: 10 -
    // 0.5 = 9.5.
    hit = Physics::Raycast(Forward({21.5f, 0, 0}));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 9.5f, kEps);
}

TEST_F(RaycastTest, MeshColliderGivesTheTextureCoordinateAtTheHit) {
    engine::MeshCollider* quad = Quad("Quad", {0, 0, 5});
    struct Case {
        Vec3 from;
        Vec2 uv;
    };
    // The second and third rays land in different triangles, and the first on the diagonal they
    // share, where either may be reported. That is why triangleIndex is only checked for not being
    // negative.
    const Case cases[] = {{{0, 0, 0}, {0.5f, 0.5f}},
                          {{-0.25f, 0.25f, 0}, {0.25f, 0.75f}},
                          {{0.4f, -0.3f, 0}, {0.9f, 0.2f}},
                          {{0.45f, 0.49f, 0}, {0.95f, 0.99f}}};
    for (const Case& c : cases) {
        auto hit = Physics::Raycast(Forward(c.from));
        ASSERT_TRUE(hit) << c.from.x << "," << c.from.y;
        EXPECT_NEAR(hit->textureCoord.x, c.uv.x, kEps) << c.from.x << "," << c.from.y;
        EXPECT_NEAR(hit->textureCoord.y, c.uv.y, kEps) << c.from.x << "," << c.from.y;
        EXPECT_NEAR(hit->distance, 5, kEps);
        EXPECT_GE(hit->triangleIndex, 0);
        Vec3 b = hit->barycentricCoordinate;
        EXPECT_NEAR(b.x + b.y + b.z, 1, kEps);
    }
    EXPECT_FALSE(Physics::Raycast(Forward({0.6f, 0, 0})));
    // From behind it is hit too, the normal facing the ray.
    auto back = Physics::Raycast(Ray({0, 0, 10}, {0, 0, -1}));
    ASSERT_TRUE(back);
    ExpectNear(back->normal, {0, 0, 1}, "back normal");
    EXPECT_NEAR(back->textureCoord.x, 0.5f, kEps);

    // Scaled and turned: the coordinate follows the surface, not the world.
    quad->node().transform.SetLocalScale({2, 2, 1});
    quad->node().transform.SetLocalEulerAngles({0, 0, 90});  // local +x now points up
    // World (0, 0.5) divided by the scale of 2 and turned back by 90 degrees is local (0.25, 0),
    // so the coordinate is (0.75, 0.5).
    auto hit = Physics::Raycast(Forward({0, 0.5f, 0}));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->textureCoord.x, 0.75f, kEps);
    EXPECT_NEAR(hit->textureCoord.y, 0.5f, kEps);
}

TEST_F(RaycastTest, MeshColliderOverAGridFindsTheRightTriangleEverywhere) {
    // 40 x 40 cells, two triangles each, uv = position: the tree must route every ray to its cell.
    const int n = 40;
    std::vector<Vec3> v;
    std::vector<Vec2> uv;
    std::vector<uint32_t> t;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) {
            // The z offsets of 0 to 0.04 make the surface uneven, so the triangles do not share
            // one plane. Each (x, y) still has one height, so a ray along z has one hit.
            v.push_back({static_cast<float>(x) / n, static_cast<float>(y) / n, 0.01f * static_cast<float>((x * 7 + y * 3) % 5)});
            uv.push_back({static_cast<float>(x) / n, static_cast<float>(y) / n});
        }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // A row has n + 1 = 41 vertices, so i + 41 is the vertex above i and i + 42 the
            // opposite corner. The first cell gives triangles 0, 1, 42 and 0, 42, 41.
            uint32_t i = static_cast<uint32_t>(y * (n + 1) + x);
            t.insert(t.end(),
                     {i, i + 1, i + static_cast<uint32_t>(n) + 2, i, i + static_cast<uint32_t>(n) + 2, i + static_cast<uint32_t>(n) + 1});
        }
    engine::Node* node = AddNode("Grid");
    node->transform.SetLocalPosition({0, 0, 3});
    auto* mc = node->AddScript<engine::MeshCollider>();
    ASSERT_TRUE(mc->SetMesh(v, t, uv));
    ASSERT_TRUE(mc->hasMesh());
    EXPECT_EQ(mc->sharedMesh()->triangleCount(), static_cast<size_t>(2 * n * n));
    for (int i = 0; i < 200; ++i) {
        // Staying 0.01 inside the border keeps rays off the mesh's outer edge, where rounding
        // could turn a hit into a miss.
        float x = engine::Random::Range(0.01f, 0.99f), y = engine::Random::Range(0.01f, 0.99f);
        auto hit = Physics::Raycast(Forward({x, y, 0}));
        ASSERT_TRUE(hit) << x << "," << y;
        // A cell is 0.025 wide, 25 times this tolerance, so a hit in a distant cell fails here.
        EXPECT_NEAR(hit->textureCoord.x, x, 1e-3f);
        EXPECT_NEAR(hit->textureCoord.y, y, 1e-3f);
    }
}

TEST_F(RaycastTest, MeshColliderWithoutMeshOrWithBadDataIsNotHit) {
    engine::Node* n = AddNode("Empty");
    n->transform.SetLocalPosition({0, 0, 2});
    auto* mc = n->AddScript<engine::MeshCollider>();
    EXPECT_FALSE(mc->hasMesh());
    EXPECT_FALSE(Physics::Raycast(Forward({0, 0, 0})));

    std::vector<Vec3> v{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Three vertices allow indices 0 to 2, so 3 is the first one out of range. The rejected mesh
    // must leave the collider empty, and a valid one must still be accepted afterwards.
    std::vector<uint32_t> bad{0, 1, 3};
    EXPECT_FALSE(mc->SetMesh(v, bad));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "past the 3 vertices"));
    EXPECT_FALSE(mc->hasMesh());
    std::vector<uint32_t> good{0, 1, 2};
    EXPECT_TRUE(mc->SetMesh(v, good));
    auto hit = Physics::Raycast(Forward({0.2f, 0.2f, 0}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->textureCoord, Vec2(0));  // no texture coordinates given
}

TEST_F(RaycastTest, BroadPhaseTestsOnlyCollidersAlongTheRay) {
    // 32 unit boxes to a row, 3 apart: box 67 is in column 3 of row 2, at (9, 6), where the ray is
    // aimed.
    for (int i = 0; i < 1000; ++i) Box("B" + std::to_string(i), {static_cast<float>(i % 32) * 3, static_cast<float>(i / 32) * 3, 10});
    auto hit = Physics::Raycast(Forward({9, 6, 0}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(NameOf(hit), "B" + std::to_string(2 * 32 + 3));
    // Far below the 1000 boxes: testing each shape would still find the right one but fail here.
    EXPECT_LE(engine::PhysicsWorld::Current()->lastShapeTests(), 4);
    auto all = Physics::RaycastAll(Ray({-1, -1, 10}, {1, 1, 0}));
    // The diagonal: boxes at (3k, 3k) for k = 0..30 (the last row stops short of column 31).
    EXPECT_EQ(all.size(), 31u);
    for (size_t k = 1; k < all.size(); ++k) EXPECT_LE(all[k - 1].distance, all[k].distance);
}

TEST_F(RaycastTest, CollidersLoadFromContentAndSurviveInstantiate) {
    auto roots = engine::SceneLoader::LoadRoots(engine::Json::parse(R"([{"name":"Surface","position":[0,0,4],"scripts":[
        {"type":"MeshCollider","fields":{"mesh":{"vertices":[[-0.5,-0.5,0],[0.5,-0.5,0],[0.5,0.5,0],[-0.5,0.5,0]],
            "triangles":[0,1,2,0,2,3],"uv":[[0,0],[1,0],[1,1],[0,1]]}}},
        {"type":"BoxCollider","enabled":false,"fields":{"size":[3,3,0.1],"isTrigger":true,"center":[0,0,1]}}]}])"),
                                                "surface.json", "/roots");
    ASSERT_EQ(roots.size(), 1u);
    engine::Node* surface = eng->AddToScene(std::move(roots[0]), scene);
    auto hit = Physics::Raycast(Forward({0, 0, 0}));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->textureCoord.x, 0.5f, kEps);
    EXPECT_NEAR(hit->textureCoord.y, 0.5f, kEps);

    engine::Node* copy = engine::Instantiate(*surface);
    copy->transform.SetPosition({10, 0, 4});
    auto* mc = copy->GetScript<engine::MeshCollider>();
    ASSERT_NE(mc, nullptr);
    EXPECT_EQ(mc->sharedMesh(), surface->GetScript<engine::MeshCollider>()->sharedMesh());  // one tree, shared
    // The copy stands at x = 10, so this ray is 0.25 right of its centre: 0.5 + 0.25 = 0.75.
    hit = Physics::Raycast(Forward({10.25f, 0, 0}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node(), copy);
    EXPECT_NEAR(hit->textureCoord.x, 0.75f, kEps);
    auto* box = copy->GetScript<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size, Vec3(3, 3, 0.1f));
    EXPECT_TRUE(box->isTrigger);
    EXPECT_FALSE(box->enabled());

    try {
        engine::SceneLoader::LoadRoots(engine::Json::parse(R"([{"name":"Bad","scripts":[{"type":"MeshCollider","fields":{"mesh":
            {"vertices":[[0,0,0]],"triangles":[0,0,1]}}}]}])"),
                                       "bad.json", "/roots");
        ADD_FAILURE() << "a mesh with an index past its vertices loaded";
    } catch (const engine::ContentError& e) {
        ASSERT_FALSE(e.lines().empty());
        // The error has to lead the content's author to the spot: file name, then the path from
        // the roots argument down to the field.
        EXPECT_NE(e.lines()[0].find("bad.json: /roots/0/scripts/0/fields/mesh"), std::string::npos) << e.lines()[0];
        EXPECT_NE(e.lines()[0].find("past the 1 vertices"), std::string::npos) << e.lines()[0];
    }
}

TEST_F(RaycastTest, NoHitWithoutEngine) {
    // With no engine there is no world to ask, and queries must answer with nothing found. A new
    // engine is put back so the fixture ends with one.
    eng.reset();
    EXPECT_FALSE(Physics::Raycast(Forward({0, 0, 0})));
    EXPECT_TRUE(Physics::RaycastAll(Forward({0, 0, 0})).empty());
    eng = std::make_unique<engine::Engine>(engine::EngineSettings{.fixedFrameTime = dt});
}

}  // namespace
