/*
 * Builds a skinned figure from capsules, ellipsoids and cylinders, with three animation clips, and
 * saves it as a glTF 2.0 document plus one binary buffer. Parts() makes the geometry and Clips()
 * the rotation functions; Make() turns both into buffer views and accessors, and Write() stores
 * the result. The joint table feeds the geometry, the node translations and the inverse bind
 * matrices, so moving a joint there keeps them in step. Indices in the document follow from the
 * order of appending, so the joint nodes have to come first.
 */
#include "tools/rig/HumanoidGenerator.h"

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

namespace tools {
namespace {

// Everything here is in glTF's space: right-handed, +Y up, the figure facing +Z, its left at +X.
using V3 = glm::vec3;
using Q = glm::quat;
using OJ = nlohmann::ordered_json;
constexpr float kPi = 3.14159265358979f;

struct Joint {
    const char* name;
    int parent;
    V3 head;  // bind-pose position of the joint
};
// Index order is the skin's joint order; parents come first.
const Joint kJoints[] = {
    {"Hips", -1, {0, 0.95f, 0}},          {"Spine", 0, {0, 1.08f, 0}},         {"Chest", 1, {0, 1.25f, 0}},
    {"Neck", 2, {0, 1.45f, 0}},           {"Head", 3, {0, 1.52f, 0}},          {"ShoulderL", 2, {0.06f, 1.42f, 0}},
    {"UpperArmL", 5, {0.2f, 1.42f, 0}},   {"ForeArmL", 6, {0.2f, 1.15f, 0}},   {"HandL", 7, {0.2f, 0.9f, 0}},
    {"ShoulderR", 2, {-0.06f, 1.42f, 0}}, {"UpperArmR", 9, {-0.2f, 1.42f, 0}}, {"ForeArmR", 10, {-0.2f, 1.15f, 0}},
    {"HandR", 11, {-0.2f, 0.9f, 0}},      {"UpperLegL", 0, {0.1f, 0.9f, 0}},   {"LowerLegL", 13, {0.1f, 0.5f, 0}},
    {"FootL", 14, {0.1f, 0.09f, 0}},      {"UpperLegR", 0, {-0.1f, 0.9f, 0}},  {"LowerLegR", 16, {-0.1f, 0.5f, 0}},
    {"FootR", 17, {-0.1f, 0.09f, 0}},
};
constexpr int kJointCount = sizeof(kJoints) / sizeof(kJoints[0]);
// Finds a joint's index by name. An unknown name throws, so a misspelt joint stops the generation
// instead of binding vertices to the wrong bone.
int J(const char* name) {
    for (int i = 0; i < kJointCount; ++i)
        if (std::strcmp(kJoints[i].name, name) == 0) return i;
    throw std::logic_error(name);
}

// By default the first joint slot has the full weight. Sphere and Cylinder rely on this and set
// only the joint index.
struct Vertex {
    V3 p, n;
    std::array<uint8_t, 4> j{0, 0, 0, 0};
    std::array<float, 4> w{1, 0, 0, 0};
};
// All shapes of one material, merged into one mesh. Indices have 16 bits, which limits the
// vertices a part can hold; the five trouser capsules use 5 * 13 * 13 = 845.
struct Part {
    std::string name;  // node, mesh and material name
    std::array<float, 4> color;
    std::vector<Vertex> v;
    std::vector<uint16_t> idx;
};

// Weights along a limb from bone `b`'s joint (t = 0) to its end (t = 1): the first quarter is
// shared with the parent bone, the last quarter with the child, half and half at the joint,
// so the two sides of a joint always carry the same weights and the skin stays closed.
void LimbWeights(Vertex& v, float t, int b, int parentBone, int childBone) {
    // The round caps of a capsule lie beyond its ends, where t is below 0 or above 1; clamping
    // gives them the weights of the joint itself. For example, t = 0.125 gives the parent 0.25 and
    // the bone 0.75.
    t = std::clamp(t, 0.0f, 1.0f);
    float wp = parentBone >= 0 && t < 0.25f ? 0.5f * (1 - t / 0.25f) : 0;
    float wc = childBone >= 0 && t > 0.75f ? 0.5f * (t - 0.75f) / 0.25f : 0;
    // A missing parent or child becomes joint 0 with weight 0: a valid index with no influence.
    v.j = {static_cast<uint8_t>(b), static_cast<uint8_t>(parentBone >= 0 ? parentBone : 0),
           static_cast<uint8_t>(childBone >= 0 ? childBone : 0), 0};
    v.w = {1 - wp - wc, wp, wc, 0};
}

// Gives two unit vectors at right angles to d and to each other; d must have unit length. For a
// limb pointing straight down, d = (0, -1, 0), the result is u = (1, 0, 0) and w = (0, 0, 1).
void Frame(V3 d, V3& u, V3& w) {
    // A cross product with a nearly parallel vector is close to zero and cannot be normalized
    // reliably, so steep directions use Z as the reference instead of Y.
    V3 ref = std::abs(d.y) < 0.9f ? V3(0, 1, 0) : V3(0, 0, 1);
    u = glm::normalize(glm::cross(ref, d));
    w = glm::cross(d, u);
}

// Appends a grid of (cols + 1) * (rows + 1) vertices, with `at` filling in each one. The callers
// go a full turn over the columns, so the first and last columns coincide and close the surface.
// The normals from `at` must point outwards, because the winding is decided from them.
void AddGrid(Part& part, int cols, int rows, const std::function<void(int c, int r, Vertex& v)>& at) {
    // Offsets the new indices past the shapes already in the part.
    const uint16_t base = static_cast<uint16_t>(part.v.size());
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c) {
            Vertex v;
            at(c, r, v);
            part.v.push_back(v);
        }
    auto id = [&](int c, int r) { return static_cast<uint16_t>(base + r * (cols + 1) + c); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            uint16_t a = id(c, r), b = id(c + 1, r), cc = id(c + 1, r + 1), d = id(c, r + 1);
            for (auto tri : {std::array<uint16_t, 3>{a, b, cc}, std::array<uint16_t, 3>{a, cc, d}}) {
                // Counter-clockwise seen from outside (glTF's front faces).
                const Vertex &va = part.v[tri[0]], &vb = part.v[tri[1]], &vc = part.v[tri[2]];
                V3 g = glm::cross(vb.p - va.p, vc.p - va.p);
                // A negative product means that the triangle faces against its vertex normals, and
                // swapping two corners turns it round. Callers therefore need not care about the
                // direction of their rows and columns.
                if (glm::dot(g, va.n + vb.n + vc.n) < 0) std::swap(tri[1], tri[2]);
                part.idx.insert(part.idx.end(), tri.begin(), tri.end());
            }
        }
}

// A capsule from a to b of radius r, weighted along bone `bone`.
void Capsule(Part& part, V3 a, V3 b, float r, int bone, int parentBone, int childBone, int around = 12, int along = 6, int cap = 3) {
    // The ends must differ, since the length is used as a divisor here and for the weights.
    V3 d = b - a;
    const float len = glm::length(d);
    d /= len;
    V3 u, w;
    Frame(d, u, w);
    // With the defaults this is 3 + 6 + 3 = 12 rows: vertex rows 0 to 2 form the first cap, 3 to 9
    // the side and 10 to 12 the second cap.
    const int rows = cap + along + cap;
    AddGrid(part, around, rows, [&](int c, int row, Vertex& v) {
        float theta = 2 * kPi * static_cast<float>(c) / static_cast<float>(around);
        V3 radial = u * std::cos(theta) + w * std::sin(theta);
        V3 centre;
        if (row < cap) {  // the cap at a, from its pole
            // Rows 0, 1 and 2 lie at -90, -60 and -30 degrees; row 3, at 0 degrees, is already the
            // first ring of the side.
            float phi = -kPi / 2 + kPi / 2 * static_cast<float>(row) / static_cast<float>(cap);
            v.n = radial * std::cos(phi) + d * std::sin(phi);
            centre = a;
        } else if (row > cap + along) {  // the cap at b, to its pole
            // Rows 10, 11 and 12 lie at 30, 60 and 90 degrees, continuing from the last side ring.
            float phi = kPi / 2 * static_cast<float>(row - cap - along) / static_cast<float>(cap);
            v.n = radial * std::cos(phi) + d * std::sin(phi);
            centre = b;
        } else {
            v.n = radial;
            centre = a + d * (len * static_cast<float>(row - cap) / static_cast<float>(along));
        }
        v.p = centre + v.n * r;
        // The position is projected onto the axis, so all vertices of a side ring get the same
        // weights.
        LimbWeights(v, glm::dot(v.p - a, d) / len, bone, parentBone, childBone);
    });
}

// An ellipsoid with a separate radius for each axis, wholly on one bone.
void Sphere(Part& part, V3 c, V3 radii, int bone, int around = 16, int rings = 12) {
    AddGrid(part, around, rings, [&](int col, int row, Vertex& v) {
        float theta = 2 * kPi * static_cast<float>(col) / static_cast<float>(around);
        float phi = -kPi / 2 + kPi * static_cast<float>(row) / static_cast<float>(rings);
        V3 n(std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta));
        v.p = c + n * radii;
        // Dividing by the radii keeps the normal perpendicular to a stretched surface, which
        // multiplying would not. With equal radii the result is simply n.
        v.n = glm::normalize(n / radii);
        v.j = {static_cast<uint8_t>(bone), 0, 0, 0};
    });
}

// An upright closed cylinder (side and both ends), wholly on `bone`.
void Cylinder(Part& part, V3 base, float r, float h, int bone, int around = 16) {
    AddGrid(part, around, 1, [&](int c, int row, Vertex& v) {
        float theta = 2 * kPi * static_cast<float>(c) / static_cast<float>(around);
        v.n = V3(std::sin(theta), 0, std::cos(theta));
        v.p = base + v.n * r + V3(0, h * static_cast<float>(row), 0);
        v.j = {static_cast<uint8_t>(bone), 0, 0, 0};
    });
    // The ends have vertices of their own with vertical normals; sharing the side's vertices would
    // shade the rim as if it were rounded.
    for (int end = 0; end < 2; ++end)
        AddGrid(part, around, 1, [&](int c, int row, Vertex& v) {
            float theta = 2 * kPi * static_cast<float>(c) / static_cast<float>(around);
            v.n = V3(0, end ? 1 : -1, 0);
            // One row of each end has radius 0 and forms the centre: row 0 at the bottom, row 1 at
            // the top.
            float rr = end ? r * static_cast<float>(1 - row) : r * static_cast<float>(row);
            v.p = base + V3(std::sin(theta) * rr, h * static_cast<float>(end), std::cos(theta) * rr);
            v.j = {static_cast<uint8_t>(bone), 0, 0, 0};
        });
}

// Places every shape in bind-pose coordinates, in metres, relative to the joint heads. The order
// of the returned parts becomes the mesh and material order.
std::vector<Part> Parts() {
    auto head = [](const char* n) { return kJoints[J(n)].head; };
    Part skin{"Skin", {0.93f, 0.74f, 0.6f, 1}, {}, {}}, shirt{"Shirt", {0.25f, 0.45f, 0.85f, 1}, {}, {}},
        trousers{"Trousers", {0.2f, 0.22f, 0.3f, 1}, {}, {}}, shoes{"Shoes", {0.35f, 0.2f, 0.12f, 1}, {}, {}},
        eyes{"Eyes", {0.08f, 0.08f, 0.1f, 1}, {}, {}}, hat{"Hat", {0.75f, 0.15f, 0.2f, 1}, {}, {}};
    // Hips is the root joint, so there is no parent to share weights with.
    Capsule(trousers, head("Hips"), head("Spine"), 0.14f, J("Hips"), -1, J("Spine"));
    Capsule(shirt, head("Spine"), head("Chest"), 0.15f, J("Spine"), J("Hips"), J("Chest"));
    // No child is named, so the top of the chest stays wholly on Chest, the joint that also
    // carries the neck and both shoulders.
    Capsule(shirt, head("Chest") + V3(0, 0.02f, 0), head("Neck") - V3(0, 0.04f, 0), 0.16f, J("Chest"), J("Spine"), -1);
    Capsule(skin, head("Neck") - V3(0, 0.03f, 0), head("Head"), 0.05f, J("Neck"), J("Chest"), J("Head"), 10, 3, 2);
    Sphere(skin, head("Head") + V3(0, 0.12f, 0), V3(0.11f, 0.13f, 0.115f), J("Head"));
    for (const char* side : {"L", "R"}) {
        auto n = [&](const char* bone) { return std::string(bone) + side; };
        const V3 shoulder = head(n("UpperArm").c_str()), elbow = head(n("ForeArm").c_str()), wrist = head(n("Hand").c_str());
        // The weights at the top are shared with the shoulder joint, the upper arm's parent in the
        // table, so the sleeve follows both.
        Capsule(shirt, shoulder, elbow, 0.055f, J(n("UpperArm").c_str()), J(n("Shoulder").c_str()), J(n("ForeArm").c_str()));
        Capsule(shirt, elbow, wrist, 0.047f, J(n("ForeArm").c_str()), J(n("UpperArm").c_str()), J(n("Hand").c_str()));
        Capsule(skin, wrist, wrist - V3(0, 0.1f, 0), 0.045f, J(n("Hand").c_str()), J(n("ForeArm").c_str()), -1, 10, 3, 2);
        const V3 hip = head(n("UpperLeg").c_str()), knee = head(n("LowerLeg").c_str()), ankle = head(n("Foot").c_str());
        Capsule(trousers, hip, knee, 0.075f, J(n("UpperLeg").c_str()), J("Hips"), J(n("LowerLeg").c_str()));
        Capsule(trousers, knee, ankle, 0.062f, J(n("LowerLeg").c_str()), J(n("UpperLeg").c_str()), J(n("Foot").c_str()));
        // Runs from just behind the ankle towards the toes at +Z. The front end is at height 0.09
        // - 0.04 = 0.05 with radius 0.05, so the sole touches the ground at y = 0.
        Capsule(shoes, ankle - V3(0, 0.03f, 0.02f), ankle + V3(0, -0.04f, 0.13f), 0.05f, J(n("Foot").c_str()), J(n("LowerLeg").c_str()), -1, 10, 3, 2);
        // The left side is +X. The eyes reach z = 0.118, a little beyond the head's surface at
        // that point, so they show.
        const float x = side[0] == 'L' ? 0.042f : -0.042f;
        Sphere(eyes, head("Head") + V3(x, 0.14f, 0.1f), V3(0.018f), J("Head"), 8, 6);
    }
    Cylinder(hat, head("Head") + V3(0, 0.2f, 0), 0.17f, 0.02f, J("Head"));
    // Starts at the top of the brim, 0.2 + 0.02 above the head joint, and encloses the top of the
    // head.
    Cylinder(hat, head("Head") + V3(0, 0.22f, 0), 0.1f, 0.13f, J("Head"));
    return {skin, shirt, trousers, shoes, eyes, hat};
}

// ---- clips: local joint rotations over time (the bind pose has none) ----
struct Track {
    // The function takes seconds from the clip's start and returns the joint's rotation relative
    // to its parent.
    int joint;
    std::function<Q(float)> at;
};
struct Clip {
    const char* name;
    float length;
    std::vector<Track> tracks;
};
Q Rot(float degrees, V3 axis) { return glm::angleAxis(degrees * kPi / 180, axis); }
// Eases from 0 at a to 1 at b and stays flat outside; a and b must differ. Smooth(0, 0.4, 0.1)
// gives 0.25 * 0.25 * 2.5 = 0.156. Subtracting a later Smooth from an earlier one makes an
// envelope that rises, holds and falls back to 0.
float Smooth(float a, float b, float t) {
    t = std::clamp((t - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
const V3 kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

std::vector<Clip> Clips() {
    // One cycle for each unit of its argument. The idle uses t / 2 over 2 s, so its last pose
    // equals its first and the clip repeats without a jump.
    auto wave = [](float t) { return std::sin(2 * kPi * t); };
    Clip idle{"Idle", 2, {}};
    idle.tracks = {
        {J("Spine"), [=](float t) { return Rot(2 * wave(t / 2), kX); }},
        {J("Chest"), [=](float t) { return Rot(1.5f * wave(t / 2 + 0.25f), kZ); }},
        {J("Head"), [=](float t) { return Rot(6 * wave(t / 2), kY); }},
        {J("UpperArmL"), [=](float t) { return Rot(5 + 3 * wave(t / 2), kZ); }},
        {J("UpperArmR"), [=](float t) { return Rot(-5 - 3 * wave(t / 2), kZ); }},
        {J("ForeArmL"), [=](float t) { return Rot(-8 - 4 * wave(t / 2), kX); }},
        {J("ForeArmR"), [=](float t) { return Rot(-8 - 4 * wave(t / 2), kX); }},
    };
    // The right arm goes up and out, the forearm waves from the elbow, then all comes down.
    Clip waveClip{"Wave", 2, {}};
    // The shared envelope rises until 0.4 s, holds until 1.6 s and is back at 0 at 2 s, so the
    // clip starts and ends in the bind pose.
    waveClip.tracks = {
        {J("UpperArmR"), [](float t) { return Rot(-150 * (Smooth(0, 0.4f, t) - Smooth(1.6f, 2, t)), kZ); }},
        {J("ForeArmR"),
         [=](float t) {
             float up = Smooth(0, 0.4f, t) - Smooth(1.6f, 2, t);
             // The swing has a period of 0.6 s and starts at 0.4 s, giving two full cycles while
             // the arm is up. It moves between -55 and 5 degrees.
             return Rot(up * (-25 + 30 * wave((t - 0.4f) / 0.6f)), kZ);
         }},
        {J("HandR"), [=](float t) { return Rot((Smooth(0, 0.4f, t) - Smooth(1.6f, 2, t)) * 15 * wave((t - 0.4f) / 0.6f), kZ); }},
        {J("UpperArmL"), [](float t) { return Rot(6 * (Smooth(0, 0.4f, t) - Smooth(1.6f, 2, t)), kZ); }},
        {J("Head"), [](float t) { return Rot(-8 * (Smooth(0, 0.4f, t) - Smooth(1.6f, 2, t)), kZ); }},
    };
    // Both arms reach forward with bent elbows, straighten in a shove, then drop.
    Clip push{"Push", 1.2f, {}};
    auto reach = [](float t) { return Smooth(0, 0.3f, t) - Smooth(0.8f, 1.2f, t); };
    // The elbows straighten between 0.35 and 0.5 s, while reach still holds the arms forward until
    // 0.8 s; this difference makes the shove.
    auto bend = [](float t) { return Smooth(0, 0.3f, t) - Smooth(0.35f, 0.5f, t); };
    // A negative turn about X swings a hanging arm forward to +Z. In the products the Z turn is
    // applied first, in the arm's own rest frame.
    push.tracks = {
        {J("UpperArmL"), [=](float t) { return Rot(-80 * reach(t), kX) * Rot(4 * reach(t), kZ); }},
        {J("UpperArmR"), [=](float t) { return Rot(-80 * reach(t), kX) * Rot(-4 * reach(t), kZ); }},
        {J("ForeArmL"), [=](float t) { return Rot(-70 * bend(t), kX); }},
        {J("ForeArmR"), [=](float t) { return Rot(-70 * bend(t), kX); }},
        {J("Spine"), [=](float t) { return Rot(8 * (Smooth(0.3f, 0.45f, t) - Smooth(0.8f, 1.2f, t)), kX); }},
    };
    return {idle, waveClip, push};
}

// Gathers the bytes of all views in one block, which becomes humanoid.bin.
class Buffer {
public:
    // Appends 4-byte aligned data as a new buffer view; returns its index.
    int View(const void* data, size_t bytes, int target, OJ& views) {
        while (bin.size() % 4) bin.push_back(0);
        // The offset is read after the padding: with 10 bytes stored, two zeros are added and the
        // view starts at 12. The length counts the data alone.
        OJ v = {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes}};
        // A target of 0 leaves the key out, as is done for matrices and animation data, which are
        // neither vertices nor indices.
        if (target) v["target"] = target;
        const auto* p = static_cast<const unsigned char*>(data);
        bin.insert(bin.end(), p, p + bytes);
        views.push_back(v);
        return static_cast<int>(views.size()) - 1;
    }
    std::vector<unsigned char> bin;
};

constexpr int kFloat = 5126, kUByte = 5121, kUShort = 5123;
constexpr int kArray = 34962, kElements = 34963;

}  // namespace

HumanoidGenerator::Files HumanoidGenerator::Make() {
    OJ doc;
    doc["asset"] = {{"version", "2.0"}, {"generator", "tapstory HumanoidGenerator"}};
    OJ views = OJ::array(), accessors = OJ::array(), meshes = OJ::array(), materials = OJ::array(), nodes = OJ::array();
    Buffer buf;
    // Describes a whole view as one typed array and returns its index. The count is in elements,
    // so 10 VEC3 positions count as 10, not 30.
    auto accessor = [&](int view, int componentType, size_t count, const char* type) {
        accessors.push_back({{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
        return static_cast<int>(accessors.size()) - 1;
    };

    // Joint nodes first (node index = joint index), each placed relative to its parent.
    for (int i = 0; i < kJointCount; ++i) {
        const Joint& j = kJoints[i];
        // Subtracting heads is enough because the bind pose has no rotation or scale: UpperArmL
        // becomes (0.2, 1.42, 0) - (0.06, 1.42, 0) = (0.14, 0, 0).
        V3 t = j.parent < 0 ? j.head : j.head - kJoints[j.parent].head;
        OJ n = {{"name", j.name}, {"translation", {t.x, t.y, t.z}}};
        OJ children = OJ::array();
        for (int c = 0; c < kJointCount; ++c)
            if (kJoints[c].parent == i) children.push_back(c);
        // glTF does not allow an empty children array, so end joints such as HandL have none.
        if (!children.empty()) n["children"] = children;
        nodes.push_back(n);
    }

    std::vector<Part> parts = Parts();
    // Starts with node 0, the hips; the mesh nodes are added beside it.
    OJ rootChildren = OJ::array({0});
    for (size_t m = 0; m < parts.size(); ++m) {
        Part& p = parts[m];
        std::vector<float> pos, nrm, wts;
        std::vector<uint8_t> jts;
        // Starts outside the figure's coordinates, so the first vertex replaces both bounds.
        V3 lo(1e9f), hi(-1e9f);
        for (auto& v : p.v) {
            pos.insert(pos.end(), {v.p.x, v.p.y, v.p.z});
            V3 n = glm::normalize(v.n);
            nrm.insert(nrm.end(), {n.x, n.y, n.z});
            jts.insert(jts.end(), v.j.begin(), v.j.end());
            wts.insert(wts.end(), v.w.begin(), v.w.end());
            lo = glm::min(lo, v.p);
            hi = glm::max(hi, v.p);
        }
        const size_t n = p.v.size();
        int aPos = accessor(buf.View(pos.data(), pos.size() * 4, kArray, views), kFloat, n, "VEC3");
        // glTF requires the bounds for positions.
        accessors[static_cast<size_t>(aPos)]["min"] = {lo.x, lo.y, lo.z};
        accessors[static_cast<size_t>(aPos)]["max"] = {hi.x, hi.y, hi.z};
        int aNrm = accessor(buf.View(nrm.data(), nrm.size() * 4, kArray, views), kFloat, n, "VEC3");
        int aJts = accessor(buf.View(jts.data(), jts.size(), kArray, views), kUByte, n, "VEC4");
        int aWts = accessor(buf.View(wts.data(), wts.size() * 4, kArray, views), kFloat, n, "VEC4");
        int aIdx = accessor(buf.View(p.idx.data(), p.idx.size() * 2, kElements, views), kUShort, p.idx.size(), "SCALAR");
        materials.push_back({{"name", p.name},
                             {"pbrMetallicRoughness", {{"baseColorFactor", {p.color[0], p.color[1], p.color[2], p.color[3]}}, {"metallicFactor", 0}}}});
        meshes.push_back({{"name", p.name},
                          {"primitives",
                           {{{"attributes", {{"POSITION", aPos}, {"NORMAL", aNrm}, {"JOINTS_0", aJts}, {"WEIGHTS_0", aWts}}},
                             {"indices", aIdx},
                             {"material", static_cast<int>(m)}}}}});
        // Refers to the single skin that is added after this loop. With 19 joints, the mesh nodes
        // take indices 19 to 24.
        nodes.push_back({{"name", p.name}, {"mesh", static_cast<int>(m)}, {"skin", 0}});
        rootChildren.push_back(static_cast<int>(nodes.size()) - 1);
    }

    // Inverse bind matrices: the bind pose has no rotation, so each is the joint's head moved back to the origin.
    std::vector<float> ibm;
    for (auto& j : kJoints) {
        glm::mat4 m(1);
        // The last column of a glm matrix holds the translation; for Hips it is (0, -0.95, 0). glm
        // and glTF both store columns first, so the 16 floats can be copied as they lie in memory.
        m[3] = glm::vec4(-j.head, 1);
        ibm.insert(ibm.end(), &m[0][0], &m[0][0] + 16);
    }
    int aIbm = accessor(buf.View(ibm.data(), ibm.size() * 4, 0, views), kFloat, kJointCount, "MAT4");
    // The vertices' joint numbers are positions in this list. Listing the nodes in order makes
    // them equal to the indices in kJoints.
    OJ joints = OJ::array();
    for (int i = 0; i < kJointCount; ++i) joints.push_back(i);
    OJ skins = OJ::array({{{"name", "Armature"}, {"inverseBindMatrices", aIbm}, {"skeleton", 0}, {"joints", joints}}});

    OJ animations = OJ::array();
    for (const Clip& c : Clips()) {
        // The extra one is the key at time 0: 2 s gives 21 keys and 1.2 s gives 13. Rounding keeps
        // a small float error from losing a key.
        const int keys = static_cast<int>(std::lround(c.length * 10)) + 1;  // ten a second
        std::vector<float> times;
        // Dividing by keys - 1 puts the last key exactly at the clip's length.
        for (int k = 0; k < keys; ++k) times.push_back(c.length * static_cast<float>(k) / static_cast<float>(keys - 1));
        // One time accessor serves all tracks of the clip, so each track must be sampled at these
        // same times.
        int aTime = accessor(buf.View(times.data(), times.size() * 4, 0, views), kFloat, times.size(), "SCALAR");
        accessors[static_cast<size_t>(aTime)]["min"] = OJ::array({0.0f});
        accessors[static_cast<size_t>(aTime)]["max"] = OJ::array({c.length});
        OJ samplers = OJ::array(), channels = OJ::array();
        for (const Track& t : c.tracks) {
            std::vector<float> q;
            for (float time : times) {
                Q r = glm::normalize(t.at(time));
                // glTF stores quaternions as x, y, z, w, while glm's constructor takes w first.
                q.insert(q.end(), {r.x, r.y, r.z, r.w});
            }
            int aOut = accessor(buf.View(q.data(), q.size() * 4, 0, views), kFloat, times.size(), "VEC4");
            samplers.push_back({{"input", aTime}, {"output", aOut}, {"interpolation", "LINEAR"}});
            // The sampler number counts within this animation only. The joint index can be used as
            // the node index because the joints were added first.
            channels.push_back({{"sampler", static_cast<int>(samplers.size()) - 1}, {"target", {{"node", t.joint}, {"path", "rotation"}}}});
        }
        animations.push_back({{"name", c.name}, {"channels", channels}, {"samplers", samplers}});
    }

    // Added last, when the indices of all its children are known; the scene then refers to it as
    // the last node.
    nodes.push_back({{"name", "Humanoid"}, {"children", rootChildren}});
    doc["scene"] = 0;
    doc["scenes"] = OJ::array({{{"name", "Humanoid"}, {"nodes", OJ::array({static_cast<int>(nodes.size()) - 1})}}});
    doc["nodes"] = nodes;
    doc["meshes"] = meshes;
    doc["materials"] = materials;
    doc["skins"] = skins;
    doc["animations"] = animations;
    doc["accessors"] = accessors;
    doc["bufferViews"] = views;
    // The name must match the file that Write creates beside the document. The size is final here,
    // since all views have been appended.
    doc["buffers"] = OJ::array({{{"uri", "humanoid.bin"}, {"byteLength", buf.bin.size()}}});
    return {doc.dump(1) + "\n", buf.bin};
}

void HumanoidGenerator::Write(const std::filesystem::path& dir) {
    // Everything is built before the disk is touched, so an exception from Make leaves the folder
    // as it was.
    Files f = Make();
    std::filesystem::create_directories(dir);
    // Binary mode keeps line ends unchanged, so the output does not differ between platforms.
    std::ofstream(dir / "humanoid.gltf", std::ios::binary) << f.gltf;
    std::ofstream bin(dir / "humanoid.bin", std::ios::binary);
    bin.write(reinterpret_cast<const char*>(f.bin.data()), static_cast<std::streamsize>(f.bin.size()));
    if (!bin) throw std::runtime_error("cannot write " + (dir / "humanoid.bin").string());
}

}  // namespace tools
