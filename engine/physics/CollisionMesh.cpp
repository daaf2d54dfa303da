/*
 * Builds an immutable triangle mesh for ray casts and converts it to and from content JSON. Create
 * validates the indices, builds a tree over one box per triangle, then lays the triangles out in
 * the tree's leaf order. Raycast walks that tree and works in leaf slots, turning the winning slot
 * back into a triangle number at the end. Load gathers the arrays, inline or from an asset file,
 * and hands them to Create, so both routes meet the same checks.
 */
#include "engine/physics/CollisionMesh.h"

#include "engine/content/AssetDatabase.h"

namespace engine {

std::shared_ptr<const CollisionMesh> CollisionMesh::Create(std::span<const Vec3> vertices, std::span<const uint32_t> triangles,
                                                           std::span<const Vec2> uv, std::string* error, std::string assetPath) {
    auto fail = [&](std::string why) -> std::shared_ptr<const CollisionMesh> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (triangles.size() % 3 != 0) return fail("the triangle index count " + std::to_string(triangles.size()) + " is not a multiple of 3");
    // Checked once here because the box loop, the leaf-order copy and TextureCoordAt index by
    // these values without further tests.
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] >= vertices.size())
            return fail("triangle index " + std::to_string(i) + " is " + std::to_string(triangles[i]) + ", past the " +
                        std::to_string(vertices.size()) + " vertices");
    if (!uv.empty() && uv.size() != vertices.size())
        return fail(std::to_string(uv.size()) + " texture coordinates for " + std::to_string(vertices.size()) + " vertices");

    auto m = std::make_shared<CollisionMesh>();
    m->vertices_.assign(vertices.begin(), vertices.end());
    m->triangles_.assign(triangles.begin(), triangles.end());
    m->uv_.assign(uv.begin(), uv.end());
    m->assetPath_ = std::move(assetPath);
    size_t n = m->triangleCount();
    std::vector<Bounds> boxes(n);
    for (size_t t = 0; t < n; ++t) {
        Bounds b;
        for (int k = 0; k < 3; ++k) b.Encapsulate(m->vertices_[m->triangles_[t * 3 + static_cast<size_t>(k)]]);
        boxes[t] = b;
    }
    m->bvh_.Build(boxes, 4);
    m->tris_.resize(n);
    const auto& items = m->bvh_.items();
    // s is a leaf slot, t a triangle: with items 2, 0, 1 slot 0 holds triangle 2. Bvh hands
    // visitors slots, so tris_ must follow this order.
    for (size_t s = 0; s < items.size(); ++s) {
        size_t t = items[s];
        Vec3 a = m->vertices_[m->triangles_[t * 3]], b = m->vertices_[m->triangles_[t * 3 + 1]], c = m->vertices_[m->triangles_[t * 3 + 2]];
        m->tris_[s] = {a, b - a, c - a};
    }
    return m;
}

// d may have any nonzero length and t counts in multiples of it: with length 2, a surface 6 units
// away gives t = 3.
bool CollisionMesh::Raycast(Vec3 o, Vec3 d, float maxT, Hit& hit) const {
    if (tris_.empty()) return false;
    Bvh::RayQuery q{o, Bvh::MakeInvDir(d)};
    int bestSlot = -1;
    float bestU = 0, bestV = 0, bestT = 0;
    bvh_.Raycast(q, maxT, [&](uint32_t slot, float& limit) {
        // Moller-Trumbore, both sides.
        const Tri& tr = tris_[slot];
        Vec3 p = glm::cross(d, tr.e2);
        float det = glm::dot(tr.e1, p);
        // Zero when the ray is parallel to the triangle or the triangle has no area; either sign
        // is accepted, which is what lets back faces hit.
        if (det == 0) return;
        float inv = 1.0f / det;
        Vec3 s = o - tr.v0;
        float u = glm::dot(s, p) * inv;
        if (u < 0 || u > 1) return;
        Vec3 qv = glm::cross(s, tr.e1);
        float v = glm::dot(d, qv) * inv;
        // u = 0.7 with v = 0.4 sums to 1.1, beyond the edge opposite v0, though each weight alone
        // is in range.
        if (v < 0 || u + v > 1) return;
        float t = glm::dot(tr.e2, qv) * inv;
        if (t < 0 || t > limit) return;
        // Shrinks the tree walk's own limit, so farther boxes are pruned and a later triangle must
        // be at least as near to win.
        limit = t;
        bestSlot = static_cast<int>(slot);
        bestU = u;
        bestV = v;
        bestT = t;
    });
    if (bestSlot < 0) return false;
    const Tri& tr = tris_[static_cast<size_t>(bestSlot)];
    hit.t = bestT;
    hit.u = bestU;
    hit.v = bestV;
    hit.triangle = static_cast<int>(bvh_.items()[static_cast<size_t>(bestSlot)]);
    Vec3 n = glm::cross(tr.e1, tr.e2);
    hit.normal = glm::dot(n, d) > 0 ? -n : n;
    return true;
}

Vec2 CollisionMesh::TextureCoordAt(const Hit& hit) const {
    if (uv_.empty() || hit.triangle < 0) return Vec2(0);
    size_t t = static_cast<size_t>(hit.triangle) * 3;
    // Weight of the first corner: u 0.25 and v 0.5 leave 0.25.
    float w = 1.0f - hit.u - hit.v;
    return uv_[triangles_[t]] * w + uv_[triangles_[t + 1]] * hit.u + uv_[triangles_[t + 2]] * hit.v;
}

void FieldTraits<CollisionMeshPtr>::Load(CollisionMeshPtr& v, const Json& given, LoadContext&) {
    if (given.is_null()) {
        v.reset();
        return;
    }
    detail::Expect(given, given.is_object(), "an object with vertices, triangles and uv, or {\"asset\": \"a mesh file\"}");
    std::string assetPath;
    Json fromFile;
    if (given.contains("asset")) {
        // The asset key has to stand alone, since inline arrays beside it would be ignored.
        if (given.size() != 1 || !given["asset"].is_string())
            throw ContentFieldError("expected {\"asset\": \"path\"} alone, got " + JsonExcerpt(given));
        assetPath = given["asset"].get<std::string>();
        std::vector<std::string> nested;
        try {
            fromFile = AssetDatabase::ReadJson(assetPath);
        } catch (const ContentError& e) {
            throw ContentFieldError("asset: " + (e.lines().empty() ? assetPath : e.lines()[0]));
        }
        if (!fromFile.is_object() || fromFile.value("kind", std::string()) != "mesh" || fromFile.contains("primitive"))
            throw ContentFieldError("asset: " + assetPath + " is not a mesh file with vertices");
        // A mesh file may carry these, but collision has no use for them and the field loop below
        // would reject them.
        for (const char* k : {"kind", "normals", "name"}) fromFile.erase(k);
    }
    const Json& j = assetPath.empty() ? given : fromFile;
    std::vector<Vec3> verts;
    std::vector<uint32_t> tris;
    std::vector<Vec2> uv;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const Json& a = it.value();
        detail::Expect(a, a.is_array(), "an array");
        try {
            if (k == "vertices") {
                for (auto& e : a) {
                    Vec3 p;
                    detail::Floats<3>(e, &p.x);
                    verts.push_back(p);
                }
            } else if (k == "triangles") {
                for (auto& e : a) {
                    detail::Expect(e, e.is_number_integer() && e.get<int64_t>() >= 0, "a vertex index");
                    tris.push_back(e.get<uint32_t>());
                }
            } else if (k == "uv") {
                for (auto& e : a) {
                    Vec2 p;
                    detail::Floats<2>(e, &p.x);
                    uv.push_back(p);
                }
            } else {
                throw ContentFieldError("unknown field '" + k + "'");
            }
        } catch (const ContentFieldError& e) { throw ContentFieldError(k + ": " + e.what()); }
    }
    std::string why;
    // Errors thrown above leave v as it was; a refusal by Create sets it to null first.
    v = CollisionMesh::Create(verts, tris, uv, &why, assetPath);
    if (!v) throw ContentFieldError(assetPath.empty() ? why : assetPath + ": " + why);
}

Json FieldTraits<CollisionMeshPtr>::Save(const CollisionMeshPtr& v, SaveContext&) {
    if (!v) return nullptr;
    // A mesh from a file is saved as its path alone, so its geometry stays in that file and later
    // edits there are picked up on load.
    if (!v->assetPath().empty()) return Json{{"asset", v->assetPath()}};
    Json verts = Json::array(), uv = Json::array();
    for (auto& p : v->vertices()) verts.push_back(Json::array({p.x, p.y, p.z}));
    for (auto& p : v->uv()) uv.push_back(Json::array({p.x, p.y}));
    return Json{{"vertices", verts}, {"triangles", v->triangles()}, {"uv", uv}};
}

}  // namespace engine
