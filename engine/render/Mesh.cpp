/*
 * Builds, loads, checks and measures triangle meshes. The primitive generators append vertices,
 * normals, texture coordinates and indices to a mesh, mostly through AddGrid, and CreatePrimitive
 * then runs Orient once over the result. Primitive shares one adopted mesh per name through a
 * cache that is emptied on reset. The "mesh" asset loader either delegates to CreatePrimitive or
 * reads the arrays from JSON, validates them, and computes normals when none were given.
 */
#include "engine/render/Mesh.h"

#include <functional>
#include <map>
#include <stdexcept>

#include "engine/content/AssetDatabase.h"
#include "engine/content/FieldTraits.h"
#include "engine/core/ResetRegistry.h"
#include "engine/render/GlDevice.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;

std::map<std::string, Ref<Mesh>>& PrimitiveCache() {
    static std::map<std::string, Ref<Mesh>> cache;
    return cache;
}

// Front faces wind clockwise seen from outside (left-handed world): the right-handed cross
// product of the edges then points along the outward normal. Fix any generated triangle
// that disagrees, so the generators need not get every index order right by hand.
void Orient(Mesh& m) {
    // Needs a normal for every vertex. In the quad, the first triangle 0, 1, 3 has edges (1,0,0)
    // and (1,1,0), whose cross product is (0,0,1); the summed normals are (0,0,-3), the dot
    // product is -3, and the triangle becomes 0, 3, 1. A triangle without area gives 0 and is left
    // alone.
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        uint32_t a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
        Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
        Vec3 g = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
        if (glm::dot(g, n) < 0) std::swap(m.triangles[t + 1], m.triangles[t + 2]);
    }
}

// Appends a grid of cells, asking the callback for the position and normal at each (u, v). Both
// ends of the range get vertices, so a surface that wraps round has two columns at the seam, one
// with u = 0 and one with u = 1, and the texture does not run backwards there. cols and rows must
// be at least 1, since both are divisors.
void AddGrid(Mesh& m, int cols, int rows, const std::function<void(float u, float v, Vec3& p, Vec3& n)>& at) {
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c) {
            float u = static_cast<float>(c) / static_cast<float>(cols), v = static_cast<float>(r) / static_cast<float>(rows);
            Vec3 p, n;
            at(u, v, p, n);
            m.vertices.push_back(p);
            m.normals.push_back(n);
            m.uv.emplace_back(u, v);
        }
    // Vertices lie row by row, cols + 1 to a row, after those the mesh already had: with 10
    // columns, column 3 of row 2 is base + 25.
    auto idx = [&](int c, int r) { return base + static_cast<uint32_t>(r * (cols + 1) + c); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            uint32_t a = idx(c, r), b = idx(c + 1, r), cc = idx(c + 1, r + 1), d = idx(c, r + 1);
            m.triangles.insert(m.triangles.end(), {a, b, cc});
            m.triangles.insert(m.triangles.end(), {a, cc, d});
        }
}

void Cube(Mesh& m) {
    struct Face {
        Vec3 n, u, v;
    };
    // Each face is an outward normal and two in-plane axes. Faces share no vertices, so the cube
    // has 24 and its edges stay sharp. For the first face, u = v = 0 gives the corner (-0.5, -0.5,
    // -0.5).
    const Face faces[] = {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                          {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
    for (const Face& f : faces)
        AddGrid(m, 1, 1, [&](float u, float v, Vec3& p, Vec3& n) {
            p = f.n * 0.5f + f.u * (u - 0.5f) + f.v * (v - 0.5f);
            n = f.n;
        });
}

void Sphere(Mesh& m, int seg = 24, int rings = 16) {
    AddGrid(m, seg, rings, [&](float u, float v, Vec3& p, Vec3& n) {
        // theta goes once round the Y axis while phi climbs from the bottom pole to the top one.
        // The unit normal doubles as the direction from the centre, so halving it gives a radius
        // of 0.5.
        float theta = u * 2 * kPi, phi = (v - 0.5f) * kPi;
        n = {std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta)};
        p = n * 0.5f;
    });
}

void Disc(Mesh& m, float y, Vec3 normal, int seg) {
    uint32_t centre = static_cast<uint32_t>(m.vertices.size());
    m.vertices.emplace_back(0, y, 0);
    m.normals.push_back(normal);
    m.uv.emplace_back(0.5f, 0.5f);
    // The rim's first point is repeated at i = seg with the same place in the texture, so the last
    // fan triangle can use centre + 1 + seg without wrapping its index.
    for (int i = 0; i <= seg; ++i) {
        float a = static_cast<float>(i) / static_cast<float>(seg) * 2 * kPi;
        m.vertices.emplace_back(0.5f * std::sin(a), y, 0.5f * std::cos(a));
        m.normals.push_back(normal);
        m.uv.emplace_back(0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a));
    }
    for (int i = 0; i < seg; ++i)
        m.triangles.insert(m.triangles.end(), {centre, centre + 1 + static_cast<uint32_t>(i), centre + 2 + static_cast<uint32_t>(i)});
}

void Cylinder(Mesh& m, int seg = 24) {
    AddGrid(m, seg, 1, [&](float u, float v, Vec3& p, Vec3& n) {
        float a = u * 2 * kPi;
        n = {std::sin(a), 0, std::cos(a)};
        p = {0.5f * n.x, v * 2 - 1, 0.5f * n.z};
    });
    // The caps have their own rim vertices because their normals point along Y while the side's
    // point outwards; sharing them would smooth the edge away.
    Disc(m, 1, {0, 1, 0}, seg);
    Disc(m, -1, {0, -1, 0}, seg);
}

void Capsule(Mesh& m, int seg = 24, int rings = 8) {
    // Two hemispheres of radius 0.5 joined by a cylinder from y = -0.5 to 0.5.
    for (int half = 0; half < 2; ++half) {
        float sign = half == 0 ? 1.0f : -1.0f;
        AddGrid(m, seg, rings, [&](float u, float v, Vec3& p, Vec3& n) {
            // phi runs from the equator to the pole, so v = 0 is the seam with the tube in both
            // halves. The lower half is thereby wound the opposite way from the upper one, which
            // Orient evens out. With the 0.5 shift the capsule spans y = -1 to 1.
            float theta = u * 2 * kPi, phi = v * kPi * 0.5f * sign;
            n = {std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta)};
            p = n * 0.5f + Vec3(0, 0.5f * sign, 0);
        });
    }
    AddGrid(m, seg, 1, [&](float u, float v, Vec3& p, Vec3& n) {
        float a = u * 2 * kPi;
        n = {std::sin(a), 0, std::cos(a)};
        p = {0.5f * n.x, v - 0.5f, 0.5f * n.z};
    });
}

void Plane(Mesh& m) {
    AddGrid(m, 10, 10, [&](float u, float v, Vec3& p, Vec3& n) {
        p = {(u - 0.5f) * 10, 0, (v - 0.5f) * 10};
        n = {0, 1, 0};
    });
}

void Quad(Mesh& m) {
    AddGrid(m, 1, 1, [&](float u, float v, Vec3& p, Vec3& n) {
        p = {u - 0.5f, v - 0.5f, 0};
        n = {0, 0, -1};
    });
}

std::vector<Vec3> Vec3List(const Json& j) {
    detail::Expect(j, j.is_array(), "an array of [x, y, z]");
    std::vector<Vec3> out(j.size());
    // Writes three floats straight into the element, relying on x, y and z being adjacent in Vec3.
    for (size_t i = 0; i < j.size(); ++i) detail::Floats<3>(j[i], &out[i].x);
    return out;
}

// Registered during static initialisation. A "primitive" entry wins: the vertex arrays beside it
// are not read.
AssetKindRegistration meshKind("mesh", [](const std::string&, const Json* json, LoadContext&) -> std::unique_ptr<Asset> {
    const Json& j = *json;
    if (j.contains("primitive")) {
        const Json& p = j["primitive"];
        if (!p.is_string()) throw ContentFieldError("/primitive: expected a primitive name");
        auto m = Mesh::CreatePrimitive(p.get<std::string>());
        if (!m) throw ContentFieldError("/primitive: unknown primitive '" + p.get<std::string>() + "'");
        return m;
    }
    auto m = std::make_unique<Mesh>();
    // Puts the field's path in front of an error raised while reading it, so the message says
    // which array was wrong.
    auto at = [](const char* where, auto&& f) {
        try {
            f();
        } catch (const ContentFieldError& e) { throw ContentFieldError(std::string(where) + ": " + e.what()); }
    };
    if (!j.contains("vertices")) throw ContentFieldError("/vertices: missing (or give a \"primitive\")");
    at("/vertices", [&] { m->vertices = Vec3List(j["vertices"]); });
    if (j.contains("normals")) at("/normals", [&] { m->normals = Vec3List(j["normals"]); });
    if (j.contains("uv"))
        at("/uv", [&] {
            detail::Expect(j["uv"], j["uv"].is_array(), "an array of [u, v]");
            for (auto& e : j["uv"]) {
                Vec2 v;
                detail::Floats<2>(e, &v.x);
                m->uv.push_back(v);
            }
        });
    at("/triangles", [&] {
        if (!j.contains("triangles")) throw ContentFieldError("missing");
        detail::Expect(j["triangles"], j["triangles"].is_array(), "an array of vertex indices");
        for (auto& e : j["triangles"]) {
            detail::Expect(e, e.is_number_unsigned(), "a vertex index");
            m->triangles.push_back(e.get<uint32_t>());
        }
    });
    try {
        // Must come before RecalculateNormals, which silently skips triangles with bad indices;
        // here they fail the load instead. Triangles from content keep their winding, as Orient
        // runs only for primitives.
        m->Validate();
    } catch (const std::invalid_argument& e) { throw ContentFieldError(std::string("/: ") + e.what()); }
    if (m->normals.empty()) m->RecalculateNormals();
    return m;
});
}  // namespace

ENGINE_ON_RESET({ PrimitiveCache().clear(); });

Mesh::~Mesh() { GlDevice::ReleaseMesh(*this); }

const std::vector<std::string>& Mesh::PrimitiveNames() {
    static const std::vector<std::string> names = {"cube", "sphere", "capsule", "cylinder", "plane", "quad"};
    return names;
}

std::unique_ptr<Mesh> Mesh::CreatePrimitive(const std::string& name) {
    auto m = std::make_unique<Mesh>();
    if (name == "cube") Cube(*m);
    else if (name == "sphere") Sphere(*m);
    else if (name == "capsule") Capsule(*m);
    else if (name == "cylinder") Cylinder(*m);
    else if (name == "plane") Plane(*m);
    else if (name == "quad") Quad(*m);
    else return nullptr;
    Orient(*m);
    m->SetName(name);
    return m;
}

Mesh* Mesh::Primitive(const std::string& name) {
    auto& cache = PrimitiveCache();
    // An entry whose Ref has become empty counts as missing, and the mesh is built again. Callers
    // asking for the same name share one mesh, so an edit shows for all of them.
    if (auto it = cache.find(name); it != cache.end() && it->second) return it->second.get();
    auto m = CreatePrimitive(name);
    if (!m) return nullptr;
    Mesh* raw = AssetDatabase::Current().Adopt(std::move(m));
    cache[name] = Ref<Mesh>(raw);
    return raw;
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vec3(0));
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Left unnormalised on purpose: its length is twice the triangle's area, so larger
        // triangles weigh more. Right-angled legs of 2 and 2 count 4 against 1 for legs of 1 and
        // 1.
        Vec3 g = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += g;
        normals[b] += g;
        normals[c] += g;
    }
    // Vertices that no triangle uses, or whose contributions cancel out, would divide by zero, so
    // they point up instead.
    for (auto& n : normals) n = glm::length(n) > 1e-12f ? glm::normalize(n) : Vec3(0, 1, 0);
    MarkChanged();
}

Vec3 Mesh::boundsMin() const {
    Vec3 r(0);
    // Starts from the first vertex, not from zero, which would pull the origin into the box: x
    // values of 2 and 5 give a minimum of 2. An empty mesh gives zero. The scan is repeated on
    // each call.
    for (size_t i = 0; i < vertices.size(); ++i) r = i == 0 ? vertices[i] : glm::min(r, vertices[i]);
    return r;
}
Vec3 Mesh::boundsMax() const {
    Vec3 r(0);
    for (size_t i = 0; i < vertices.size(); ++i) r = i == 0 ? vertices[i] : glm::max(r, vertices[i]);
    return r;
}

// Throws std::invalid_argument at the first mismatch. Normals, texture coordinates, bone weights
// and a morph target's normal offsets may be absent, but when present need one entry per vertex; a
// morph target's position offsets are required.
void Mesh::Validate() const {
    if (!normals.empty() && normals.size() != vertices.size())
        throw std::invalid_argument(std::to_string(normals.size()) + " normals for " + std::to_string(vertices.size()) + " vertices");
    if (!uv.empty() && uv.size() != vertices.size())
        throw std::invalid_argument(std::to_string(uv.size()) + " texture coordinates for " + std::to_string(vertices.size()) +
                                    " vertices");
    if (!boneWeights.empty() && boneWeights.size() != vertices.size())
        throw std::invalid_argument(std::to_string(boneWeights.size()) + " bone weights for " + std::to_string(vertices.size()) +
                                    " vertices");
    for (const BlendShape& b : blendShapes)
        if (b.deltaVertices.size() != vertices.size() || (!b.deltaNormals.empty() && b.deltaNormals.size() != vertices.size()))
            throw std::invalid_argument("morph target '" + b.name + "' has " + std::to_string(b.deltaVertices.size()) + " offsets for " +
                                        std::to_string(vertices.size()) + " vertices");
    if (triangles.size() % 3 != 0)
        throw std::invalid_argument("the triangle index count " + std::to_string(triangles.size()) + " is not a multiple of 3");
    // With 4 vertices the highest valid index is 3, so a 4 in the sixth place is reported as
    // triangle index 5.
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] >= vertices.size())
            throw std::invalid_argument("triangle index " + std::to_string(i) + " is " + std::to_string(triangles[i]) +
                                        ", past the last vertex " + std::to_string(vertices.size() == 0 ? 0 : vertices.size() - 1));
}

}  // namespace engine
