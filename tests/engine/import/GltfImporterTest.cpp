// glTF files as templates: the shipped humanoid (made by the project's generator) imports with
// its skeleton, skinned meshes and clips, poses and plays like the file says, can be instanced
// from content, and every kind of broken file is a content error naming file and reason.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "engine/anim/Animation.h"
#include "engine/content/NodeTemplate.h"
#include "engine/content/SceneSaver.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/TestEngine.h"
#include "tools/rig/HumanoidGenerator.h"

namespace {
namespace fs = std::filesystem;
using engine::Node;
using engine::Vec3;

// Binary mode keeps the bytes as they are on platforms that translate line ends. A file that
// cannot be opened gives an empty string, so it shows up as a mismatch in the comparisons.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GltfImporterTest : public testing_support::EngineTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }
    // The asset database hands out the template; tests that pose or animate the figure use Live()
    // so that they change a copy and not this one.
    engine::NodeTemplate* Humanoid() { return engine::AssetDatabase::Current().Load<engine::NodeTemplate>("models/humanoid.gltf"); }
    Node* Live() {
        Node* n = eng->Instantiate(*Humanoid()->root());
        eng->RunFrame();
        return n;
    }
    static std::vector<engine::SkinnedMeshRenderer*> Skins(Node* root) {
        return root->GetScriptsInChildren<engine::SkinnedMeshRenderer>(true);
    }
};

TEST_F(GltfImporterTest, TheShippedHumanoidIsWhatTheGeneratorMakes) {
    // Both shipped files are compared byte for byte. The comparison is wrapped in EXPECT_TRUE so
    // that a failure prints the hint and not the contents of two large files.
    auto made = tools::HumanoidGenerator::Make();
    EXPECT_TRUE(ReadText(testing_support::SourcePath("content/models/humanoid.gltf")) == made.gltf)
        << "content/models/humanoid.gltf is not the generator's output: run content/tools/make_humanoid.sh";
    const std::string bin = ReadText(testing_support::SourcePath("content/models/humanoid.bin"));
    EXPECT_TRUE(bin == std::string(made.bin.begin(), made.bin.end())) << "content/models/humanoid.bin differs: run content/tools/make_humanoid.sh";
}

TEST_F(GltfImporterTest, ImportsSkeletonSkinnedMeshesMaterialsAndClips) {
    Node* root = Humanoid()->root();
    EXPECT_EQ(root->name(), "Humanoid");
    for (const char* path : {"Hips/Spine/Chest/Neck/Head", "Hips/Spine/Chest/ShoulderL/UpperArmL/ForeArmL/HandL", "Hips/Spine/Chest/ShoulderR/UpperArmR/ForeArmR/HandR",
                             "Hips/UpperLegL/LowerLegL/FootL", "Hips/UpperLegR/LowerLegR/FootR", "Skin", "Shirt", "Trousers", "Shoes", "Eyes", "Hat"})
        EXPECT_NE(root->Find(path), nullptr) << path;

    size_t vertices = 0;
    for (auto* smr : Skins(root)) {
        ASSERT_NE(smr->sharedMesh.get(), nullptr);
        const engine::Mesh& m = *smr->sharedMesh;
        vertices += m.vertices.size();
        // Each mesh lists the whole 19-bone skeleton, even where it follows few of the bones.
        // bindposes runs parallel to bones, and boneWeights parallel to the vertices.
        EXPECT_EQ(smr->bones.size(), 19u) << smr->node().name();
        EXPECT_EQ(smr->rootBone.get(), root->Find("Hips"));
        ASSERT_EQ(m.bindposes.size(), 19u);
        ASSERT_EQ(m.boneWeights.size(), m.vertices.size());
        for (auto& w : m.boneWeights) ASSERT_NEAR(w.weight[0] + w.weight[1] + w.weight[2] + w.weight[3], 1.0f, 1e-4f);
        // Front faces wind clockwise seen from outside: the edges' right-handed cross product points out.
        int inward = 0;
        for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
            const Vec3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]], c = m.vertices[m.triangles[t + 2]];
            // The comparison adds 1 for each triangle whose winding opposes the sum of its corner
            // normals. For a = (0,0,0), b = (1,0,0), c = (0,1,0) the cross product is (0,0,1);
            // with normals along +Z the dot product is 3 and nothing is counted. Swapping b and c
            // gives -3 and counts one.
            inward += glm::dot(glm::cross(b - a, c - a), m.normals[m.triangles[t]] + m.normals[m.triangles[t + 1]] + m.normals[m.triangles[t + 2]]) < 0;
        }
        EXPECT_EQ(inward, 0) << smr->node().name();
        ASSERT_NE(smr->sharedMaterial(), nullptr);
        // The part name after "#materials/" is also the name of the mesh's node, so each node must
        // carry its own material and not a shared one.
        EXPECT_EQ(smr->sharedMaterial()->assetPath, "models/humanoid.gltf#materials/" + smr->node().name());
    }
    // The total over all meshes is held to a range, so modest changes to the model pass while a
    // lost or doubled mesh may not.
    EXPECT_GT(vertices, 2500u);
    EXPECT_LT(vertices, 3500u);

    // The figure's left (glTF +X) stays at +X; its front (glTF +Z) faces -Z, towards the cameras.
    EXPECT_GT(root->Find("Hips/Spine/Chest/ShoulderL/UpperArmL")->transform.position().x, 0.1f);
    auto* eyes = root->Find("Eyes")->GetScript<engine::SkinnedMeshRenderer>();
    // Testing the largest z puts every vertex of the eyes in front of -0.05, not just some of
    // them.
    EXPECT_LT(eyes->sharedMesh->boundsMax().z, -0.05f);

    auto* player = root->GetScript<engine::Animation>();
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->playAutomatically);
    std::vector<std::string> names;
    for (auto& c : player->clips) names.push_back(c->name());
    // The order counts as well as the names, because clips[1] is taken to be Wave below.
    EXPECT_EQ(names, (std::vector<std::string>{"Idle", "Wave", "Push"}));
    // Parts are assets of their own, by "file#name".
    EXPECT_EQ(engine::AssetDatabase::Current().Load("models/humanoid.gltf#clips/Wave"), player->clips[1].get());
    EXPECT_THROW(engine::AssetDatabase::Current().Load("models/humanoid.gltf#clips/Dance"), engine::ContentError);
}

TEST_F(GltfImporterTest, TheBindPoseSkinsToTheMeshAsModelledAndBonesBendIt) {
    Node* fig = Live();
    auto* shirt = fig->Find("Shirt")->GetScript<engine::SkinnedMeshRenderer>();
    // Skin() gives the vertices after bone deformation, in the same order as the shared mesh, so
    // the two can be compared index by index.
    engine::Mesh* rest = shirt->Skin();
    ASSERT_NE(rest, nullptr);
    const auto& src = shirt->sharedMesh->vertices;
    float worst = 0;
    for (size_t i = 0; i < src.size(); ++i) worst = std::max(worst, glm::distance(rest->vertices[i], src[i]));
    EXPECT_LT(worst, 1e-4f) << "at rest every vertex sits where the file put it";

    // Bend the right elbow forward: the forearm's far end moves, the upper arm's top does not.
    Node* elbow = fig->Find("Hips/Spine/Chest/ShoulderR/UpperArmR/ForeArmR");
    // Taken by value before the bend, since the hand hangs below the elbow and moves with it.
    const Vec3 wrist = fig->Find("Hips/Spine/Chest/ShoulderR/UpperArmR/ForeArmR/HandR")->transform.position();
    // Both searches start at vertex 0, which may lie outside the strip of 0.08 either side of the
    // wrist's x. The second half of each condition covers that: the first vertex found inside the
    // strip replaces such a start whatever its height, and from then on only y decides.
    size_t lowest = 0, highest = 0;
    for (size_t i = 0; i < src.size(); ++i) {
        if (std::abs(src[i].x - wrist.x) > 0.08f) continue;
        if (src[lowest].y > src[i].y || std::abs(src[lowest].x - wrist.x) > 0.08f) lowest = i;
        if (src[highest].y < src[i].y || std::abs(src[highest].x - wrist.x) > 0.08f) highest = i;
    }
    elbow->transform.SetLocalEulerAngles(Vec3(90, 0, 0));
    engine::Mesh* bent = shirt->Skin();
    // Measured against the source vertices and not against rest, so the check holds even if Skin()
    // reuses its result mesh.
    EXPECT_GT(glm::distance(bent->vertices[lowest], src[lowest]), 0.1f);
    EXPECT_LT(glm::distance(bent->vertices[highest], src[highest]), 1e-3f);
}

TEST_F(GltfImporterTest, ClipsPlayTheFilesRotations) {
    Node* fig = Live();
    auto* player = fig->GetScript<engine::Animation>();
    Node* hand = fig->Find("Hips/Spine/Chest/ShoulderR/UpperArmR/ForeArmR/HandR");
    Node* head = fig->Find("Hips/Spine/Chest/Neck/Head");
    // Used only in the failure message, to show whether the hand moved at all.
    const float handAtRest = hand->transform.position().y;
    // The player does not start by itself, so the clip is started by name; without a successful
    // start the positions below would say nothing about it.
    ASSERT_TRUE(player->Play("Wave"));
    Frames(60);  // one second in: the right hand is up, above the head, and out to the figure's right (-X)
    EXPECT_GT(hand->transform.position().y, head->transform.position().y) << "rest " << handAtRest;
    EXPECT_LT(hand->transform.position().x, -0.3f);
    // Wave is expected to leave the other arm alone, so this would catch a rotation bound to the
    // wrong side.
    EXPECT_NEAR(fig->Find("Hips/Spine/Chest/ShoulderL/UpperArmL/ForeArmL/HandL")->transform.position().y, 0.9f, 0.03f) << "the left hand stays down";
}

TEST_F(GltfImporterTest, ContentInstancesTheFileAndSavesItBackAsAnInstance) {
    // The override paths are relative to the instance's root. One changes a node's active flag,
    // the other a script field that refers to a part of the same model file.
    const engine::Json roots = engine::Json::parse(R"([{"name": "Stage", "children": [
        {"instance": "models/humanoid.gltf", "name": "Guest", "transform": {"position": [1, 0, 0]},
         "overrides": [{"path": "Hat", "active": false},
                       {"path": "Shirt", "script": "SkinnedMeshRenderer", "field": "materials",
                        "value": [{"asset": "models/humanoid.gltf#materials/Hat"}]}]}]}])");
    auto nodes = engine::SceneLoader::LoadRoots(roots, "scenes/test.json", "/roots");
    Node* guest = nodes[0]->Find("Guest");
    ASSERT_NE(guest, nullptr);
    EXPECT_FALSE(guest->Find("Hat")->activeSelf());
    // Inside a copy, bone references must point at the copy's own nodes; if they still led to the
    // template, posing Guest would have no effect on its skin.
    EXPECT_EQ(guest->Find("Shirt")->GetScript<engine::SkinnedMeshRenderer>()->bones[0].get(), guest->Find("Hips"))
        << "the copy's bones are its own";
    const engine::OrderedJson saved = engine::SceneSaver::SaveNode(*nodes[0]);
    ASSERT_TRUE(saved.contains("children")) << saved.dump();
    const engine::OrderedJson& entry = saved["children"][0];
    ASSERT_TRUE(entry.contains("instance") && entry.contains("overrides")) << saved.dump();
    EXPECT_EQ(entry["instance"], "models/humanoid.gltf");
    // Exactly the two overrides that were loaded: the changed name and position are not listed
    // among them, and the nodes that came unchanged from the model add nothing.
    EXPECT_EQ(entry["overrides"].size(), 2u) << entry.dump();
    // The search goes through the dumped text of each value, so it depends neither on the order of
    // the overrides nor on how the material list is nested.
    bool material = false;
    for (auto& o : entry["overrides"])
        material |= o.contains("value") && o["value"].dump().find("models/humanoid.gltf#materials/Hat") != std::string::npos;
    EXPECT_TRUE(material) << entry.dump();
}

// Broken files, each made from the generator's own output with one fault.
class GltfBadFileTest : public testing_support::EngineTest {
protected:
    // The directory comes first because ContentRoot() returns it, and the base set-up may already
    // ask for the content root.
    void SetUp() override {
        dir = testing_support::MakeTempDir("gltf-bad");
        fs::create_directories(dir / "models");
        EngineTest::SetUp();
    }
    void TearDown() override {
        // The reverse of SetUp: the engine is shut down before the files under its content root
        // are deleted.
        EngineTest::TearDown();
        fs::remove_all(dir);
    }
    std::string ContentRoot() const override { return dir.string(); }
    fs::path dir;
};

TEST_F(GltfBadFileTest, EachFaultIsAContentErrorNamingTheFileAndTheReason) {
    const auto made = tools::HumanoidGenerator::Make();
    const engine::Json good = engine::Json::parse(made.gltf);
    std::vector<unsigned char> bin = made.bin;
    struct Case {
        const char* name;
        // Edits fresh copies of the parsed file and its binary data in place. A null function
        // marks the one case whose text is cut short instead, since broken JSON cannot be produced
        // by editing a parsed document.
        std::function<void(engine::Json&, std::vector<unsigned char>&)> spoil;
        const char* reason;
    };
    // Each entry breaks one thing and names a piece of the expected message, often with its
    // position, such as "/nodes/4/children/0", so a rejection for some other reason does not pass.
    const Case cases[] = {
        {"malformed", nullptr, "malformed JSON"},
        {"truncated_bin", [](engine::Json&, std::vector<unsigned char>& b) { b.resize(b.size() / 2); }, "File size mismatch"},
        {"index_out_of_range",
         [&](engine::Json& j, std::vector<unsigned char>& b) {
             // The first index of the first mesh names a vertex that does not exist.
             const auto& view = j["bufferViews"][j["accessors"][j["meshes"][0]["primitives"][0]["indices"].get<int>()]["bufferView"].get<int>()];
             size_t at = view["byteOffset"].get<size_t>();
             // Two bytes of 0xff make the 16-bit value 65535, far beyond the mesh's vertices.
             // Writing at the view's own offset relies on the accessor starting where its view
             // starts.
             b[at] = 0xff;
             b[at + 1] = 0xff;
         },
         "index 0 is 65535"},
        {"weights_off",
         [&](engine::Json& j, std::vector<unsigned char>& b) {
             const auto& view = j["bufferViews"][j["accessors"][j["meshes"][1]["primitives"][0]["attributes"]["WEIGHTS_0"].get<int>()]["bufferView"].get<int>()];
             float low = 0.2f;
             // Overwrites the first weight of vertex 0 with 0.2 and leaves the other three, so the
             // four no longer add up to 1. The bytes are copied because the vector promises no
             // alignment for a float.
             std::memcpy(&b[view["byteOffset"].get<size_t>()], &low, 4);
         },
         "/meshes/1/primitives/0/attributes/WEIGHTS_0: the weights of vertex 0 sum to"},
        {"joint_out_of_range",
         [&](engine::Json& j, std::vector<unsigned char>& b) {
             const auto& view = j["bufferViews"][j["accessors"][j["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"].get<int>()]["bufferView"].get<int>()];
             // Joints are stored here as single bytes, so one write changes the first joint of
             // vertex 0. With 19 joints the valid numbers are 0 to 18.
             b[view["byteOffset"].get<size_t>()] = 40;
         },
         "vertex 0 names joint 40; the skin has 19"},
        {"accessor_past_view", [](engine::Json& j, std::vector<unsigned char>&) { j["accessors"][0]["count"] = 100000; }, "/accessors/0: 100000 elements need"},
        {"view_past_buffer", [](engine::Json& j, std::vector<unsigned char>&) { j["bufferViews"][0]["byteOffset"] = 1 << 30; }, "lie outside the buffer"},
        {"bad_child", [](engine::Json& j, std::vector<unsigned char>&) { j["nodes"][4]["children"] = {99}; }, "/nodes/4/children/0: no node 99"},
        {"cycle", [](engine::Json& j, std::vector<unsigned char>&) { j["nodes"][4]["children"] = {0}; }, "node 0 has two parents"},
        {"bad_skin_joint", [](engine::Json& j, std::vector<unsigned char>&) { j["skins"][0]["joints"][3] = -7; }, "/skins/0/joints/3: no node -7"},
        {"buffer_outside", [](engine::Json& j, std::vector<unsigned char>&) { j["buffers"][0]["uri"] = "../secret.bin"; }, "outside the model's folder"},
        {"absolute_buffer", [](engine::Json& j, std::vector<unsigned char>&) { j["buffers"][0]["uri"] = "/etc/hostname"; }, "outside the model's folder"},
        {"not_version_2", [](engine::Json& j, std::vector<unsigned char>&) { j["asset"]["version"] = "1.0"; }, "/asset/version: glTF 1.0 is not supported"},
        {"no_rotation", [](engine::Json& j, std::vector<unsigned char>&) { j["nodes"][1]["rotation"] = {0, 0, 0, 0}; }, "/nodes/1/rotation: not a rotation"},
    };
    for (const Case& c : cases) {
        const std::string file = std::string("models/") + c.name + ".gltf";
        // Every case starts again from the good document and, below, the good bytes, so faults do
        // not add up from one case to the next.
        engine::Json j = good;
        // Set before spoil runs, because two of the cases replace this path with one of their own.
        j["buffers"][0]["uri"] = std::string(c.name) + ".bin";
        std::vector<unsigned char> b = bin;
        if (c.spoil) c.spoil(j, b);
        // The malformed case keeps only the first third of the text, which ends in the middle of
        // the document.
        std::string text = c.spoil ? j.dump() : made.gltf.substr(0, made.gltf.size() / 3);
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // Load reads it; the same goes for the binary below.
        std::ofstream(dir / file, std::ios::binary) << text;
        std::ofstream(dir / "models" / (std::string(c.name) + ".bin"), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        try {
            engine::AssetDatabase::Current().Load(file);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const engine::ContentError& e) {
            ASSERT_FALSE(e.lines().empty());
            // rfind starting at position 0 can match only at the very beginning, so this requires
            // the message to open with the file's path and a colon.
            EXPECT_EQ(e.lines()[0].rfind(file + ": ", 0), 0u) << e.lines()[0];
            EXPECT_NE(e.lines()[0].find(c.reason), std::string::npos) << c.name << ": " << e.lines()[0];
        }
    }
}

TEST_F(GltfBadFileTest, AScenesInstanceOfABrokenFileNamesBothFiles) {
    // Valid JSON with a supported version but no scenes or nodes, so it gets past parsing and
    // fails only when there is nothing to instance.
    std::ofstream(dir / "models/empty.gltf") << R"({"asset": {"version": "2.0"}})";
    try {
        engine::SceneLoader::LoadRoots(engine::Json::parse(R"([{"instance": "models/empty.gltf"}])"), "scenes/a.json", "/roots");
        ADD_FAILURE() << "loaded";
    } catch (const engine::ContentError& e) {
        // The whole line is compared because the nesting matters: first the scene file and the
        // place in it that asks for the instance, then the model file with its own location and
        // reason. at(0) throws on an empty list where plain indexing would be undefined.
        EXPECT_EQ(e.lines().at(0), "scenes/a.json: /roots/0/instance: models/empty.gltf: /scenes: the file has no nodes to show") << e.lines()[0];
    }
}

}  // namespace
