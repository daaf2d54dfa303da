// Small hand-made glTF files, one per feature, played mid-clip and compared with what the glTF
// rules give, worked out here in glTF's own right-handed space and mirrored in z at the end.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <optional>

#include "engine/anim/Animation.h"
#include "engine/import/GltfImporter.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/GltfBuilder.h"
#include "support/TestEngine.h"

namespace {
using engine::Json;
using engine::Node;
using engine::Quat;
using engine::Vec3;
using testing_support::GltfBuilder;

// Diagonal (1, 1, -1), which is its own inverse.
const glm::mat3 kMirror(1, 0, 0, 0, 1, 0, 0, 0, -1);

Vec3 Mirror(Vec3 v) { return {v.x, v.y, -v.z}; }

// The angle between the engine's rotation and a glTF rotation, as matrices in engine space.
float DegreesApart(const Quat& engineRotation, const Quat& gltfRotation) {
    // Mirroring on both sides changes the basis. The two reflections cancel in the determinant, so
    // the result is still a proper rotation.
    const glm::mat3 want = kMirror * glm::mat3_cast(glm::normalize(gltfRotation)) * kMirror;
    // The transpose of a rotation is its inverse, so d is the rotation left between the two.
    // Comparing matrices also makes q and -q count as equal, as they should.
    const glm::mat3 d = glm::transpose(glm::mat3_cast(engineRotation)) * want;
    // The trace of a rotation is 1 + 2 cos(angle): 3 for no difference, which gives a cosine of 1
    // and 0 degrees. Rounding can push the value just past 1, where acos would return NaN, hence
    // the clamp.
    const float c = std::clamp((d[0][0] + d[1][1] + d[2][2] - 1) / 2, -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

Quat AxisAngle(float degrees, Vec3 axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }

std::vector<float> Xyzw(std::initializer_list<Quat> qs) {
    std::vector<float> out;
    // glTF stores x, y, z, w, while the Quat constructor takes w first.
    for (const Quat& q : qs) out.insert(out.end(), {q.x, q.y, q.z, q.w});
    return out;
}

// Cubic Hermite as glTF writes it: tangents per second, scaled by the key interval.
template <typename T>
T Hermite(T v0, T out0, T in1, T v1, float dt, float u) {
    // At u = 0 this is v0 and at u = 1 it is v1. Half-way it is the mean of both values plus dt /
    // 8 * (out0 - in1). The parameters follow the order in the file, with the in-tangent of the
    // second key before its value.
    const float u2 = u * u, u3 = u2 * u;
    return v0 * (2 * u3 - 3 * u2 + 1) + out0 * (dt * (u3 - 2 * u2 + u)) + v1 * (-2 * u3 + 3 * u2) + in1 * (dt * (u3 - u2));
}

// Load builds the fixture into a live scene, Pose puts it at a chosen time, and the tests then
// read nodes or skinned vertices. Load must run before model is used.
class GltfFeaturesTest : public testing_support::EngineTest {
protected:
    // Imports the file and puts a copy of it in the scene.
    Node* Load(const GltfBuilder& b, const std::string& name = "models/fixture.gltf") {
        const std::string text = b.Gltf();
        // The database owns it, so it goes after the scene's copies of it.
        model = engine::AssetDatabase::Current().Adopt(engine::GltfImporter::ImportBytes(name, std::vector<unsigned char>(text.begin(), text.end())));
        // The caller gets the scene's copy, which Pose changes; model->root() stays the imported
        // original, where the tests read clip lengths.
        Node* n = eng->Instantiate(*model->root());
        eng->RunFrame();
        return n;
    }
    // Play starts the clip, then the time is overwritten and Sample applies it at once, so no
    // frame has to pass and t is exact. A failed ASSERT leaves only this function, not the test
    // that called it.
    static void Pose(Node* root, const std::string& clip, double t) {
        auto* player = root->GetScript<engine::Animation>();
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->Play(clip));
        (*player)[clip]->time = t;
        player->Sample();
    }
    int Warnings() const {
        int n = 0;
        for (auto& l : log.Lines()) n += l.level == engine::LogLevel::Warning;
        return n;
    }
    // Not owned here. Null until Load sets it, and replaced by each further Load.
    engine::GltfModel* model = nullptr;
};

// One node ("Bone", below the root "Root") animated by one channel; the expected pose in glTF space.
struct ClipCase {
    const char* name;
    // Adds the accessors and the channels of a clip named "Clip" to the builder, aimed at the node
    // index it is given.
    std::function<void(GltfBuilder&, int bone)> channels;
    // Seconds, equal to the time of the last key.
    float length;
    std::function<Quat(float)> rotation;  // or none
    std::function<Vec3(float)> position;  // or none
};

// Each case builds a file of its own with the same two nodes, and differs only in its channels.
// The curves are evaluated independently from the same key values that go into the file, so a
// case's keys and its expected functions must be changed together.
TEST_F(GltfFeaturesTest, ClipsPlayBetweenKeysAsTheFileDefines) {
    // The keys lie on either side of 90 degrees of pitch, where many Euler angle orders
    // degenerate. Interpolating angles instead of quaternions could swing far off the slerp path
    // here.
    const Quat pitch0 = AxisAngle(83, {1, 0, 0.2f}), pitch1 = AxisAngle(97, {1, 0.1f, -0.2f});
    const Quat c0 = AxisAngle(10, {0, 1, 0}), c1 = AxisAngle(100, {0, 1, 0.3f});
    // Tangents are rates of change, not rotations, so they are not unit length. The expected curve
    // is normalized only after the Hermite sum.
    const Quat cOut(0.1f, 0.05f, 0.6f, 0.0f), cIn(0.0f, 0.2f, 0.3f, 0.1f);  // (w, x, y, z) per second
    const Vec3 p0(0, 1, 2), p1(3, -1, 0.5f), pOut(4, 0, -2), pIn(-1, 6, 1);
    const ClipCase cases[] = {
        {"HalfTurnAboutXInTwoKeys",
         [](GltfBuilder& b, int bone) {
             // The two quaternions have a dot product of 0, so both ways round are equally long.
             // The expected way is positive about X: 45 degrees at t = 0.25.
             b.Channel("Clip", bone, "rotation", b.Floats({0, 1}, "SCALAR"), b.Floats({0, 0, 0, 1, 1, 0, 0, 0}, "VEC4"));
         },
         1, [](float t) { return AxisAngle(180 * t, {1, 0, 0}); }, nullptr},
        {"KeysEitherSideOfPitch90",
         [&](GltfBuilder& b, int bone) { b.Channel("Clip", bone, "rotation", b.Floats({0, 0.5f}, "SCALAR"), b.Floats(Xyzw({pitch0, pitch1}), "VEC4")); },
         0.5f, [&](float t) { return glm::slerp(pitch0, pitch1, t / 0.5f); }, nullptr},
        {"StepKeysHold",
         [&](GltfBuilder& b, int bone) {
             // With STEP the first key holds until the next one is reached. The latest sample is
             // at 0.95 of the clip, so c1 and p1 must never show.
             b.Channel("Clip", bone, "rotation", b.Floats({0, 1}, "SCALAR"), b.Floats(Xyzw({c0, c1}), "VEC4"), "STEP");
             b.Channel("Clip", bone, "translation", b.Floats({0, 1}, "SCALAR"), b.Floats({0, 1, 2, 3, -1, 0.5f}, "VEC3"), "STEP");
         },
         1, [&](float) { return c0; }, [&](float) { return p0; }},
        {"CubicRotationPair",
         [&](GltfBuilder& b, int bone) {
             // In-tangent, value, out-tangent per key.
             b.Channel("Clip", bone, "rotation", b.Floats({0, 2}, "SCALAR"), b.Floats(Xyzw({Quat(0, 0, 0, 0), c0, cOut, cIn, c1, Quat(0, 0, 0, 0)}), "VEC4"),
                       "CUBICSPLINE");
         },
         2, [&](float t) { return glm::normalize(Hermite(c0, cOut, cIn, c1, 2, t / 2)); }, nullptr},
        {"CubicTranslationPair",
         [&](GltfBuilder& b, int bone) {
             // Two keys with three values each make six VEC3. The first in-tangent and the last
             // out-tangent are zero because no segment lies beyond them to use them.
             b.Channel("Clip", bone, "translation", b.Floats({0, 0.5f}, "SCALAR"),
                       b.Floats({0, 0, 0, p0.x, p0.y, p0.z, pOut.x, pOut.y, pOut.z, pIn.x, pIn.y, pIn.z, p1.x, p1.y, p1.z, 0, 0, 0}, "VEC3"), "CUBICSPLINE");
         },
         0.5f, nullptr, [&](float t) { return Hermite(p0, pOut, pIn, p1, 0.5f, t / 0.5f); }},
        {"SparseKeysOverTheirBaseView",
         [&](GltfBuilder& b, int bone) {
             // Three keys on the base view; the sparse part replaces the middle one with p1.
             const int out = b.Floats({0, 1, 2, 9, 9, 9, 0, 0, 0}, "VEC3");
             // Replaces the 9, 9, 9 of the base view. If the sparse part were ignored, the samples
             // around the middle key would be far off.
             const uint16_t index = 1;
             // Component type 5123 is glTF's unsigned short, matching the two bytes of index; the
             // value view is the three floats of p1.
             b.doc["accessors"][out]["sparse"] = {{"count", 1},
                                                  {"indices", {{"bufferView", b.View(&index, 2)}, {"componentType", 5123}}},
                                                  {"values", {{"bufferView", b.View(&p1, 12)}}}};
             b.Channel("Clip", bone, "translation", b.Floats({0, 1, 2}, "SCALAR"), out);
         },
         2, nullptr, [&](float t) { return t < 1 ? glm::mix(p0, p1, t) : glm::mix(p1, Vec3(0), t - 1); }},
    };
    for (const ClipCase& c : cases) {
        // Names the case in any failure below, since all cases share the same lines.
        SCOPED_TRACE(c.name);
        GltfBuilder b;
        const int bone = b.Node({{"name", "Bone"}});
        b.Scene({b.Node({{"name", "Root"}, {"children", {bone}}})});
        c.channels(b, bone);
        Node* root = Load(b);
        Node* n = root->Find("Bone");
        ASSERT_NE(n, nullptr);
        EXPECT_FLOAT_EQ(model->root()->GetScript<engine::Animation>()->clips.at(0)->length, c.length);
        // Fractions of the clip, so clips of different lengths are covered alike. In the sparse
        // case 0.25 is 0.5 s, half-way from p0 to p1: (1.5, 0, 1.25), mirrored to z = -1.25. There
        // 0.5 falls right on the middle key.
        for (float f : {0.1f, 0.25f, 0.5f, 0.75f, 0.95f}) {
            const float t = f * c.length;
            Pose(root, "Clip", t);
            // A function made from nullptr tests false, so a case checks only the properties it
            // animates.
            if (c.rotation) {
                EXPECT_LT(DegreesApart(n->transform.localRotation(), c.rotation(t)), 0.5f) << "at " << t << " s";
            }
            if (c.position) {
                const Vec3 want = Mirror(c.position(t)), got = n->transform.localPosition();
                EXPECT_LT(glm::distance(got, want), 1e-4f) << "at " << t << " s: got " << got.x << " " << got.y << " " << got.z;
            }
        }
    }
}

// The file has two sets of joints and weights per vertex. The test checks which influences
// survive, that the kept ones are scaled back to a sum of 1, and that the loss is reported once
// for the mesh.
TEST_F(GltfFeaturesTest, EightInfluencesKeepTheFourHeaviestWithOneWarning) {
    GltfBuilder b;
    std::vector<int> joints;
    std::vector<Vec3> moves;  // where each joint's clip takes it
    for (int j = 0; j < 8; ++j) {
        // Every joint moves differently, so a vertex that follows a wrong joint ends up in a wrong
        // place.
        moves.emplace_back(static_cast<float>(j) * 0.5f, 1.0f - static_cast<float>(j) * 0.25f, static_cast<float>(j % 3) * 0.3f);
        joints.push_back(b.Node({{"name", "J" + std::to_string(j)}}));
    }
    const std::vector<Vec3> rest = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Vertex 0 has eight weights (the four heaviest sum to 0.77); vertex 1 splits its two over both sets.
    const std::vector<float> w0 = {0.3f, 0.2f, 0.15f, 0.12f, 0, 0.5f, 0, 0, 1, 0, 0, 0};
    const std::vector<float> w1 = {0.1f, 0.07f, 0.04f, 0.02f, 0, 0.5f, 0, 0, 0, 0, 0, 0};
    // Four slots per vertex, paired with the weights above. Vertex 1 follows joint 2 from the
    // first set and joint 5 from the second; vertex 2 follows joint 7 alone. The other slots name
    // a joint but weigh 0, so they must not count as influences.
    const std::vector<uint16_t> j0 = {0, 1, 2, 3, 0, 2, 0, 0, 7, 0, 0, 0}, j1 = {4, 5, 6, 7, 0, 5, 0, 0, 0, 0, 0, 0};
    b.doc["meshes"] = Json::array({{{"name", "Body"},
                                    {"primitives", Json::array({{{"attributes",
                                                                  {{"POSITION", b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3")},
                                                                   {"JOINTS_0", b.UShorts(j0, "VEC4")},
                                                                   {"WEIGHTS_0", b.Floats(w0, "VEC4")},
                                                                   {"JOINTS_1", b.UShorts(j1, "VEC4")},
                                                                   {"WEIGHTS_1", b.Floats(w1, "VEC4")}}}}})}}});
    // No inverse bind matrices are given, which glTF defines as identity. As the joints also rest
    // at the origin, the distance a joint moves is exactly what it adds to a vertex, times the
    // weight.
    b.doc["skins"] = Json::array({{{"joints", joints}}});
    const int body = b.Node({{"name", "Body"}, {"mesh", 0}, {"skin", 0}});
    std::vector<int> kids = joints;
    kids.push_back(body);
    b.Scene({b.Node({{"name", "Rig"}, {"children", kids}})});
    const int times = b.Floats({0, 1}, "SCALAR");
    for (int j = 0; j < 8; ++j) b.Channel("Move", joints[j], "translation", times, b.Floats({0, 0, 0, moves[j].x, moves[j].y, moves[j].z}, "VEC3"));

    Node* root = Load(b);
    // Only vertex 0 has more than four weights above zero. The largest it loses is the 0.1 of
    // joint 4.
    EXPECT_EQ(Warnings(), 1) << log.Dump();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "/meshes/0 (Body): vertices with more than four bone weights keep their four heaviest; "
                                                        "the largest weight dropped is 0.1"));
    Pose(root, "Move", 0.5);
    auto* smr = root->Find("Body")->GetScript<engine::SkinnedMeshRenderer>();
    engine::Mesh* skinned = smr->Skin();
    ASSERT_NE(skinned, nullptr);
    // Half-way, each joint has moved by half its move; the vertex follows its kept weights.
    auto at = [&](std::initializer_list<std::pair<int, float>> kept, Vec3 v) {
        // Dropping weights leaves vertex 0 with 0.77, so joint 0 counts for 0.3 / 0.77, about
        // 0.39. Without the division the vertex would fall short of its place.
        float sum = 0;
        for (auto& [j, w] : kept) sum += w;
        for (auto& [j, w] : kept) v += moves[static_cast<size_t>(j)] * 0.5f * (w / sum);
        return Mirror(v);
    };
    // For vertex 1, half of each move at weight 0.5 adds (0.875, 0.0625, 0.3) to (1, 0, 0), and
    // the mirror turns z into -0.3.
    const Vec3 want[3] = {at({{0, 0.3f}, {1, 0.2f}, {2, 0.15f}, {3, 0.12f}}, rest[0]), at({{2, 0.5f}, {5, 0.5f}}, rest[1]), at({{7, 1.0f}}, rest[2])};
    for (size_t i = 0; i < 3; ++i) EXPECT_LT(glm::distance(skinned->vertices[i], want[i]), 1e-4f) << "vertex " << i;
}

TEST_F(GltfFeaturesTest, MorphTargetsRestAtTheirDefaultWeightsAndClipsAnimateThem) {
    GltfBuilder b;
    const int base = b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    // Targets hold offsets from the base, not positions: at weight 1 this one raises every vertex
    // by 1 in z.
    const int lift = b.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
    // The second target is sparse over zeros: only vertex 2 moves.
    const float push[3] = {2, 0, 0};
    const uint8_t index = 2;
    // There is no bufferView, so glTF takes all three offsets as zero before the sparse value is
    // put in. 5126 is float and 5121 unsigned byte, matching push and index.
    b.doc["accessors"].push_back(
        {{"componentType", 5126},
         {"count", 3},
         {"type", "VEC3"},
         {"sparse", {{"count", 1}, {"indices", {{"bufferView", b.View(&index, 1)}, {"componentType", 5121}}}, {"values", {{"bufferView", b.View(push, 12)}}}}}});
    // The accessor was appended by hand, so its index is that of the last element. Read it before
    // anything else adds an accessor.
    const int sparse = static_cast<int>(b.doc["accessors"].size() - 1);
    b.doc["meshes"] = Json::array({{{"name", "Face"},
                                    {"weights", {0.5, 0.25}},
                                    {"primitives", Json::array({{{"attributes", {{"POSITION", base}}}, {"targets", Json::array({{{"POSITION", lift}}, {{"POSITION", sparse}}})}}})}}});
    const int face = b.Node({{"name", "Face"}, {"mesh", 0}});
    b.Scene({b.Node({{"name", "Head"}, {"children", {face}}})});
    // Both weights go from 0 to 1 over 1.5 s (one key holds a weight per target).
    b.Channel("Talk", face, "weights", b.Floats({0, 1.5f}, "SCALAR"), b.Floats({0, 0, 1, 1}, "SCALAR"));

    Node* root = Load(b);
    EXPECT_EQ(Warnings(), 0) << log.Dump();
    auto* smr = root->Find("Face")->GetScript<engine::SkinnedMeshRenderer>();
    ASSERT_NE(smr, nullptr) << "a mesh with morph targets is drawn through the skinned renderer's CPU path";
    auto shape = [&](float lifted, float pushed) {
        // The expected corners for two given weights. Only the third moves in x, by 2 per unit of
        // the second weight.
        return std::vector<Vec3>{Mirror({0, 0, lifted}), Mirror({1, 0, lifted}), Mirror({2 * pushed, 1, lifted})};
    };
    auto expectShape = [&](const std::vector<Vec3>& want, const char* when) {
        engine::Mesh* m = smr->Skin();
        ASSERT_NE(m, nullptr) << when;
        for (size_t i = 0; i < 3; ++i) EXPECT_LT(glm::distance(m->vertices[i], want[i]), 1e-5f) << when << ": vertex " << i;
    };
    // With the mesh's own weights, vertex 2 is at (0.5, 1, 0.5) in glTF space and z = -0.5 after
    // the mirror.
    expectShape(shape(0.5f, 0.25f), "at rest");
    EXPECT_FLOAT_EQ(model->root()->GetScript<engine::Animation>()->clips.at(0)->length, 1.5f);
    // 0.6 s of 1.5 s is 0.4 for both weights. The clip's values replace the defaults; added to
    // them they would give 0.9 and 0.65.
    Pose(root, "Talk", 0.6);
    expectShape(shape(0.4f, 0.4f), "mid-clip");
}

// Content errors of embedded buffers fit on a line, and the content check reads every model.
class GltfContentCheckTest : public testing_support::EngineTest {
protected:
    // The project is written before the base SetUp runs, so the folder that ContentRoot returns is
    // complete by then. Each stream is a temporary that closes, and so flushes, at the end of its
    // statement.
    void SetUp() override {
        dir = testing_support::MakeTempDir("gltf-check");
        std::filesystem::create_directories(dir / "models");
        std::filesystem::create_directories(dir / "scenes");
        std::ofstream(dir / "project.json") << R"({"scenes": ["scenes/a.json"]})";
        std::ofstream(dir / "scenes/a.json") << R"({"kind": "scene", "roots": [{"name": "Empty"}]})";
        EngineTest::SetUp();
    }
    void TearDown() override {
        // The engine goes down first, while its content folder still exists.
        EngineTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    std::string ContentRoot() const override { return dir.string(); }
    std::filesystem::path dir;
};

// The only scene never mentions the model, so an error about it shows that the check goes through
// the model files themselves and not just what scenes refer to.
TEST_F(GltfContentCheckTest, AModelNothingUsesIsCheckedAndATruncatedEmbeddedBufferGivesBothSizes) {
    GltfBuilder b;
    b.Scene({b.Node({{"name", "Box"}})});
    b.Floats(std::vector<float>(3000, 0.5f), "VEC3");  // 12,000 bytes: a 16,000-character URI
    Json j = Json::parse(b.Gltf());
    // A reference into j, so the resize below edits the document in place while byteLength keeps
    // saying 12000.
    std::string& uri = j["buffers"][0]["uri"].get_ref<std::string&>();
    // Four base64 characters hold three bytes: 8000 / 4 * 3 = 6000. As 8000 is a multiple of 4,
    // the shortened text still decodes and only its size is wrong.
    uri.resize(uri.find(',') + 1 + 8000);  // half the base64: 6,000 bytes
    std::ofstream(dir / "models/unused.gltf") << j.dump();
    const std::vector<std::string> errors = engine::SceneLoader::CheckAll();
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    // rfind from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(errors[0].rfind("models/unused.gltf: /buffers/0/uri: the data URI 'data:application/octet-stream;base64,", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("...' decodes to 6000 bytes; byteLength is 12000"), std::string::npos) << errors[0];
    // The URI still has over 8,000 characters, so the message can quote only its beginning.
    EXPECT_LT(errors[0].size(), 200u);
}

}  // namespace
