// Render assets without a GL context: texture pixels and PNG, materials, meshes, skinning,
// render-texture copies through their CPU side, and a renderer that costs nothing.
#include <gtest/gtest.h>

#include <fstream>

#include "RenderFixture.h"
#include "engine/content/AssetDatabase.h"
#include "engine/render/Graphics.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Sprite.h"

using namespace engine;
using render_test::Describe;
using render_test::Near;

namespace {

// Engine fixture with its content root at the render test fixtures, so that relative names such as
// materials/props.json are looked up there.
class RenderAssetTest : public testing_support::EngineTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("tests/fixtures/render"); }
};

// ---- textures ----

struct PixelCase {
    // Names the test instance through the generator lambda at the instantiation, so it has to be
    // unique and made of characters gtest accepts in a test name.
    const char* name;
    TextureFormat format;
    Color written;
    Color read;  // RGB24 drops alpha, Alpha8 keeps only it; bytes round to 1/255
};

class TexturePixelTest : public RenderAssetTest, public ::testing::WithParamInterface<PixelCase> {};

// The marked pixel is the far corner of a 5 x 3 texture. That one choice serves several checks:
// reads past the edge clamp onto it, and it is the last entry of GetPixels, at 2 * 5 + 4 = 14.
TEST_P(TexturePixelTest, SetPixelReadsBackThroughEveryPath) {
    const PixelCase& pc = GetParam();
    Texture t(5, 3, pc.format, false);
    t.SetPixel(4, 2, pc.written);
    // The tolerance 0.003 lies between half a byte step (about 0.002) and a whole one (about
    // 0.0039), so rounding passes and a value one byte off fails.
    EXPECT_TRUE(Near(t.GetPixel(4, 2), pc.read, 0.003f)) << Describe(t.GetPixel(4, 2));
    // Reads outside clamp to the edge; writes outside are ignored.
    EXPECT_TRUE(Near(t.GetPixel(9, 7), pc.read, 0.003f));
    // If writes clamped as reads do, the one at x = -1 would turn pixel (0, 0) white, which is the
    // pixel checked next.
    t.SetPixel(-1, 0, {1, 1, 1, 1});
    t.SetPixel(5, 0, {1, 1, 1, 1});
    // An unwritten pixel has zero in each channel its format stores, and the channels it does not
    // store read as 1: Alpha8 gives clear white, RGB24 opaque black, RGBA32 clear black.
    const Color unwritten = pc.format == TextureFormat::Alpha8  ? Color{1, 1, 1, 0}
                            : pc.format == TextureFormat::RGB24 ? Color{0, 0, 0, 1}
                                                                : Color{0, 0, 0, 0};
    EXPECT_TRUE(Near(t.GetPixel(0, 0), unwritten, 0.003f));
    // GetPixels is row by row from the bottom-left.
    std::vector<Color> all = t.GetPixels();
    ASSERT_EQ(all.size(), 15u);
    EXPECT_TRUE(Near(all[14], pc.read, 0.003f));
    // PNG keeps every pixel, and the bottom row stays at the bottom.
    Texture back(1, 1, pc.format);
    // The 1 x 1 target takes on the size of the decoded picture. It is made with the same format
    // as the source because the stored bytes are compared below.
    ASSERT_TRUE(back.LoadImage(t.EncodeToPNG()));
    ASSERT_EQ(back.width(), 5);
    ASSERT_EQ(back.height(), 3);
    // Stored bytes are compared, not colours, so nothing is hidden by a tolerance. The marked
    // pixel is in the top row, so a vertical flip in writing or reading would show here.
    EXPECT_EQ(back.data(), t.data());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TexturePixelTest,
    ::testing::Values(PixelCase{"Rgba", TextureFormat::RGBA32, {0.2f, 0.4f, 0.6f, 0.5f}, {0.2f, 0.4f, 0.6f, 0.5f}},
                      PixelCase{"RgbDropsAlpha", TextureFormat::RGB24, {0.2f, 0.4f, 0.6f, 0.5f}, {0.2f, 0.4f, 0.6f, 1}},
                      PixelCase{"ClampsRange", TextureFormat::RGBA32, {2, -1, 0.5f, 1}, {1, 0, 0.5f, 1}},
                      PixelCase{"CoverageIsWhiteWithAlpha", TextureFormat::Alpha8, {0.2f, 0.4f, 0.6f, 0.5f}, {1, 1, 1, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

// The steps go from writable to locked: once the pixels are given up, reads throw, so the checks
// that need them come first.
TEST_F(RenderAssetTest, TextureGuardsItsPixels) {
    Texture t(2, 2);
    // A 2 x 2 texture takes exactly 4 colours; 3 are refused with an exception and not padded.
    EXPECT_THROW(t.SetPixels(std::vector<Color>(3)), std::invalid_argument);
    t.SetPixels(std::vector<Color>(4, Color(1, 0, 0, 1)));
    EXPECT_EQ(t.GetPixel(1, 1), Color(1, 0, 0, 1));
    uint64_t v = t.version();
    t.Apply();
    EXPECT_GT(t.version(), v) << "Apply marks the pixels for upload";
    // The second argument gives up the readable pixels for good. After it GetPixel throws, while
    // EncodeToPNG reports the same state by returning no bytes.
    t.Apply(false, true);
    EXPECT_FALSE(t.readable());
    EXPECT_THROW(t.GetPixel(0, 0), std::runtime_error);
    EXPECT_TRUE(t.EncodeToPNG().empty());
}

TEST_F(RenderAssetTest, PngFileLoadsAsAnAssetAndAMissingOneNamesTheFile) {
    // Uses a content root of its own because the test writes files, including a broken one.
    auto root = testing_support::MakeTempDir("png-asset");
    Texture t(3, 2, TextureFormat::RGB24);
    // Two opposite corners get different colours, so a picture mirrored along either axis would
    // fail the reads after loading.
    t.SetPixel(0, 0, {1, 0, 0, 1});
    t.SetPixel(2, 1, {0, 0, 1, 1});
    std::filesystem::create_directories(root / "textures");
    ASSERT_TRUE(t.SavePNG((root / "textures/flag.png").string()));
    // The root is switched before the first Load, so that the relative names below resolve inside
    // the temporary folder.
    AssetDatabase::SetRoot(root);
    auto* loaded = AssetDatabase::Current().Load<Texture>("textures/flag.png");
    EXPECT_EQ(loaded->width(), 3);
    // The format is picked from the file: a picture saved without alpha comes back as RGB24.
    EXPECT_EQ(loaded->format(), TextureFormat::RGB24);
    EXPECT_EQ(loaded->GetPixel(0, 0), Color(1, 0, 0, 1));
    EXPECT_EQ(loaded->GetPixel(2, 1), Color(0, 0, 1, 1));
    // The asset is named after the file, without folder or extension.
    EXPECT_EQ(loaded->name(), "flag");
    try {
        AssetDatabase::Current().Load<Texture>("textures/none.png");
        ADD_FAILURE() << "a missing PNG loaded";
    } catch (const ContentError& e) { EXPECT_NE(std::string(e.what()).find("textures/none.png"), std::string::npos) << e.what(); }
    // Not an image: the reason names the file too.
    { std::ofstream(root / "textures/bad.png") << "not a png"; }
    // The ofstream above is a temporary that closes at the end of its statement, so its text is in
    // the file before this load reads it.
    try {
        AssetDatabase::Current().Load<Texture>("textures/bad.png");
        ADD_FAILURE() << "garbage loaded as a PNG";
    } catch (const ContentError& e) {
        // An error line has three parts: the file, the place inside it ('/' for the whole file)
        // and the reason.
        EXPECT_NE(e.lines().at(0).find("textures/bad.png: /: not a readable image"), std::string::npos) << e.lines().at(0);
    }
    std::filesystem::remove_all(root);
}

TEST_F(RenderAssetTest, SpriteOfAWholeTextureIsCentredAndMadeOnce) {
    // The database takes ownership and returns a plain pointer, which stays usable for the sprites
    // made from it.
    auto* t = AssetDatabase::Current().Adopt(std::make_unique<Texture>(40, 20));
    Sprite* s = t->fullSprite();
    EXPECT_EQ(s->texture.get(), t);
    EXPECT_EQ(s->rect, (Rect{0, 0, 40, 20}));
    EXPECT_EQ(s->pivot, Vec2(0.5f));
    EXPECT_EQ(t->fullSprite(), s);
    // The uv corners are the rectangle divided by the texture size: 10 / 40 and 5 / 20 give 0.25,
    // and (10 + 20) / 40 and (5 + 10) / 20 give 0.75.
    Sprite* part = Sprite::Create(t, Rect{10, 5, 20, 10}, {0, 0});
    EXPECT_EQ(part->uvMin(), Vec2(0.25f, 0.25f));
    EXPECT_EQ(part->uvMax(), Vec2(0.75f, 0.75f));
}

// ---- materials ----

TEST_F(RenderAssetTest, MaterialLoadsItsNamedProperties) {
    auto* m = AssetDatabase::Current().Load<Material>("materials/props.json");
    EXPECT_EQ(m->shader().name, "UI");
    EXPECT_EQ(m->name(), "Props");
    // The middle channel is a byte value, 128 of 255, so it is compared with a tolerance and not
    // as an exact 0.5.
    EXPECT_TRUE(Near(m->color, {1, 128.0f / 255, 0, 1}));
    EXPECT_FLOAT_EQ(m->GetFloat("_OverrideWhite"), 0.25f);
    EXPECT_EQ(m->GetInt("_StencilComp"), 6);
    EXPECT_EQ(m->GetColor("_TopLeftColor"), Color(0, 1, 0, 1));
    EXPECT_TRUE(m->transparent());
    EXPECT_TRUE(m->HasProperty("_StencilComp"));
    EXPECT_TRUE(m->HasProperty("_Color"));
    EXPECT_FALSE(m->HasProperty("_Glossiness"));
    // Unset properties read as zero.
    EXPECT_EQ(m->GetFloat("_Nothing"), 0.0f);
    EXPECT_EQ(m->GetInt("_Nothing"), 0);
}

// One material that must fail to load, with a piece of the message it must give.
struct BadMaterial {
    const char* file;
    const char* line;  // expected in the error
};
class BadMaterialTest : public RenderAssetTest, public ::testing::WithParamInterface<BadMaterial> {};

// The error must point at the file that is at fault: for the unknown shader that is the material
// itself, for the missing picture it is the texture the material refers to.
TEST_P(BadMaterialTest, ContentErrorNamesFileAndReason) {
    try {
        AssetDatabase::Current().Load<Material>(GetParam().file);
        ADD_FAILURE() << "loaded " << GetParam().file;
    } catch (const ContentError& e) {
        std::string all;
        // An error can carry several lines, so they are joined and the expected text may stand in
        // any of them.
        for (auto& l : e.lines()) all += l + "\n";
        EXPECT_NE(all.find(GetParam().line), std::string::npos) << all;
    }
}
INSTANTIATE_TEST_SUITE_P(Files, BadMaterialTest,
                         ::testing::Values(BadMaterial{"materials/badshader.json",
                                                       "materials/badshader.json: /shader: unknown shader 'Glossy/Nope'"},
                                           BadMaterial{"materials/missingtexture.json", "textures/nothere.png: /: file not found"}));

TEST_F(RenderAssetTest, MaterialCopyIsIndependentAndRendererInstancesItsOwn) {
    // The database owns the shared material; both renderers below only refer to it, so neither may
    // delete it.
    auto* shared = AssetDatabase::Current().Adopt(std::make_unique<Material>("Standard"));
    shared->color = {1, 0, 0, 1};
    shared->SetFloat("_OverrideWhite", 0.5f);
    Material copy(*shared);
    // Both kinds of state are changed on the copy, a named property and the colour member, since
    // either could have stayed shared.
    copy.SetFloat("_OverrideWhite", 1);
    copy.color = {0, 1, 0, 1};
    EXPECT_EQ(shared->GetFloat("_OverrideWhite"), 0.5f);
    EXPECT_EQ(shared->color, Color(1, 0, 0, 1));
    EXPECT_NE(copy.instanceId(), shared->instanceId());

    Node* a = AddNode("A");
    Node* b = AddNode("B");
    auto* ra = a->AddScript<MeshRenderer>();
    auto* rb = b->AddScript<MeshRenderer>();
    ra->SetSharedMaterial(shared);
    rb->SetSharedMaterial(shared);
    // The first call to material() copies the shared material for this renderer alone, and later
    // calls return that same copy. Code that only wants to look at the material should use
    // sharedMaterial(), which makes no copy.
    Material* own = ra->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(ra->material(), own) << "made once";
    own->color = {0, 0, 1, 1};
    EXPECT_EQ(rb->sharedMaterial()->color, Color(1, 0, 0, 1)) << "the other renderer keeps the shared material";
    EXPECT_EQ(own->GetFloat("_OverrideWhite"), 0.5f) << "the copy starts with the shared values";
    // A renderer without a material gets a fresh default one.
    auto* rc = AddNode("C")->AddScript<MeshRenderer>();
    EXPECT_EQ(rc->material()->shader().name, "Standard");
}

TEST_F(RenderAssetTest, SceneContentBuildsRenderersWithPrimitivesAndMaterials) {
    Json j = Json::parse(R"({"name": "Cube", "scripts": [
        {"type": "MeshFilter", "fields": {"primitive": "sphere"}},
        {"type": "MeshRenderer", "fields": {"materials": [{"asset": "materials/props.json"}]}}]})");
    // LoadRoots returns the built nodes with their ownership, and AddToScene takes it over, hence
    // the move. The raw pointer it returns is the one to use from here on.
    auto roots = SceneLoader::LoadRoots(Json::array({j}), "inline.json", "/roots");
    Node* n = eng->AddToScene(std::move(roots.at(0)), scene);
    // Compared by address: the filter must use the one shared mesh for the name, not build an
    // equal one.
    EXPECT_EQ(n->GetScript<MeshFilter>()->sharedMesh(), Mesh::Primitive("sphere"));
    EXPECT_EQ(n->GetScript<MeshRenderer>()->sharedMaterial()->name(), "Props");
    // Copies share the material.
    Node* clone = Instantiate(*n);
    EXPECT_EQ(clone->GetScript<MeshRenderer>()->sharedMaterial(), n->GetScript<MeshRenderer>()->sharedMaterial());
    EXPECT_EQ(clone->GetScript<MeshFilter>()->primitive, "sphere");
}

// ---- meshes ----

TEST_F(RenderAssetTest, EveryPrimitiveIsValidAndFacesOutwards) {
    for (const std::string& name : Mesh::PrimitiveNames()) {
        auto m = Mesh::CreatePrimitive(name);
        ASSERT_TRUE(m) << name;
        EXPECT_NO_THROW(m->Validate()) << name;
        EXPECT_EQ(m->normals.size(), m->vertices.size()) << name;
        EXPECT_EQ(m->uv.size(), m->vertices.size()) << name;
        int wrong = 0;
        // Three indices make a triangle, so t is the position of its first corner.
        for (size_t t = 0; t < m->triangles.size(); t += 3) {
            Vec3 a = m->vertices[m->triangles[t]], b = m->vertices[m->triangles[t + 1]], c = m->vertices[m->triangles[t + 2]];
            Vec3 g = glm::cross(b - a, c - a);
            // A triangle with almost no area has no usable face normal, so there is no direction
            // to judge.
            if (glm::length(g) < 1e-9f) continue;
            // Outward: the face normal points away from the centre (the plane and quad: along their normal).
            Vec3 centre = (a + b + c) / 3.0f;
            // The solids are centred on the origin, so the vector from there to the face's centre
            // points outwards. The flat shapes contain the origin, which would make that product
            // zero, so their stored normal is used.
            Vec3 ref = (name == "plane" || name == "quad") ? m->normals[m->triangles[t]] : centre;
            if (glm::dot(g, ref) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << name;
    }
    auto cube = Mesh::CreatePrimitive("cube");
    EXPECT_EQ(cube->boundsMin(), Vec3(-0.5f));
    EXPECT_EQ(cube->boundsMax(), Vec3(0.5f));
    auto capsule = Mesh::CreatePrimitive("capsule");
    // The capsule reaches 1 above the origin, twice as far as the cube; the tolerance allows for
    // rounding in its curved end.
    EXPECT_NEAR(capsule->boundsMax().y, 1.0f, 1e-5f);
    // An unknown name gives a null pointer and no exception, so callers have to check the result.
    EXPECT_FALSE(Mesh::CreatePrimitive("teapot"));
}

TEST_F(RenderAssetTest, MeshValidationSaysWhatIsWrong) {
    Mesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Three vertices allow indices 0 to 2. The bad value 3 stands at position 2 of the list, and
    // the message has to give both numbers.
    m.triangles = {0, 1, 3};
    try {
        m.Validate();
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) { EXPECT_STREQ(e.what(), "triangle index 2 is 3, past the last vertex 2"); }
    m.triangles = {0, 1, 2};
    m.RecalculateNormals();
    // Seen from +Z the corners run counter-clockwise: (1, 0, 0) x (0, 1, 0) = (0, 0, 1). This
    // fixes which side counts as the front.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(m.normals[0], Vec3(0, 0, 1), 1e-6f)));
}

TEST_F(RenderAssetTest, SkinnedMeshFollowsItsBonesByWeight) {
    auto* mesh = AssetDatabase::Current().Adopt(std::make_unique<Mesh>());
    mesh->vertices = {{0, 0, 0}, {0, 2, 0}, {1, 1, 0}};
    mesh->triangles = {0, 1, 2};
    mesh->RecalculateNormals();
    // root keeps the default values, which tie its vertex fully to bone 0. tip changes only the
    // index and so keeps full weight on its first slot; half splits its weight over two bones.
    BoneWeight root, tip, half;
    tip.index = {1, 0, 0, 0};
    half.index = {0, 1, 0, 0};
    half.weight = {0.5f, 0.5f, 0, 0};
    mesh->boneWeights = {root, tip, half};
    Node* rig = AddNode("Rig");
    Node* b0 = AddNode("B0", rig);
    Node* b1 = AddNode("B1", rig);
    // A bind pose is the inverse of the bone's matrix at the moment of binding, so it has to be
    // taken before a bone moves. Until then matrix and inverse cancel out and the vertices stay
    // put.
    mesh->bindposes = {glm::inverse(b0->transform.localToWorld()), glm::inverse(b1->transform.localToWorld())};
    auto* smr = rig->AddScript<SkinnedMeshRenderer>();
    smr->sharedMesh = Ref<Mesh>(mesh);
    smr->bones = {Ref<Node>(b0), Ref<Node>(b1)};
    Mesh* skinned = smr->Skin();
    ASSERT_TRUE(skinned);
    EXPECT_EQ(skinned->vertices[1], Vec3(0, 2, 0)) << "at the bind pose nothing moves";
    // Moving bone 1 by 3 along x carries the tip from (0, 2, 0) to (3, 2, 0). The half vertex is
    // the mean of (1, 1, 0) and (4, 1, 0), which is (2.5, 1, 0).
    b1->transform.SetLocalPosition({3, 0, 0});
    skinned = smr->Skin();
    EXPECT_EQ(skinned->vertices[0], Vec3(0, 0, 0));
    EXPECT_EQ(skinned->vertices[1], Vec3(3, 2, 0));
    EXPECT_EQ(skinned->vertices[2], Vec3(2.5f, 1, 0));
    // Re-binding the bones takes effect at once.
    smr->bones = {Ref<Node>(b1), Ref<Node>(b1)};
    // Vertex 0 still uses slot 0, but that slot now holds the moved bone, so it shifts by 3 as
    // well.
    EXPECT_EQ(smr->Skin()->vertices[0], Vec3(3, 0, 0));
    // No weights: drawn rigidly, nothing to skin.
    mesh->boneWeights.clear();
    EXPECT_EQ(smr->Skin(), nullptr);
}

// ---- no GL ----

TEST_F(RenderAssetTest, WithoutAContextTheRendererDoesNothing) {
    // A precondition, not a result: with a context attached the checks below would say nothing
    // about running without one.
    ASSERT_FALSE(GlDevice::Available());
    Node* cam = AddNode("Cam");
    cam->AddScript<Camera>();
    Node* n = AddNode("Cube");
    n->AddScript<MeshFilter>()->primitive = "cube";
    n->AddScript<MeshRenderer>()->material()->color = {1, 0, 0, 1};
    Frames(2);
    RenderSystem* rs = eng->GetSystem<RenderSystem>();
    // RenderFrame reports through its return value that nothing was drawn; having no context is
    // not an error and does not throw.
    EXPECT_FALSE(rs->RenderFrame());
    EXPECT_EQ(rs->stats().meshes, 0);
    EXPECT_EQ(Mesh::Primitive("cube")->gpuVao, 0u) << "nothing was uploaded";
}

TEST_F(RenderAssetTest, BlitAndReadPixelsRoundTripWithoutAContext) {
    ASSERT_FALSE(GlDevice::Available());
    Texture src(4, 4, TextureFormat::RGBA32);
    src.Fill({0, 0, 1, 1});
    // One corner differs from the fill, so a flipped or shifted copy would fail the two reads at
    // the end.
    src.SetPixel(3, 3, {1, 0, 0, 1});
    RenderTexture* tmp = RenderTexture::GetTemporary(4, 4, 32);
    Graphics::Blit(&src, tmp);
    // ReadPixels takes its pixels from the active render texture, so this has to be set before the
    // read.
    RenderTexture::active = Ref<RenderTexture>(tmp);
    Texture out(4, 4, TextureFormat::RGBA32);
    out.ReadPixels(Rect{0, 0, 4, 4}, 0, 0);
    EXPECT_EQ(out.GetPixel(0, 0), Color(0, 0, 1, 1));
    EXPECT_EQ(out.GetPixel(3, 3), Color(1, 0, 0, 1));
    RenderTexture::ReleaseTemporary(tmp);
    // This call takes the texture back into use and does not release it, which is why the next
    // request must get a different one.
    EXPECT_EQ(RenderTexture::GetTemporary(4, 4), tmp) << "a released temporary is reused";
    EXPECT_NE(RenderTexture::GetTemporary(4, 4), tmp) << "one in use is not handed out twice";
}

}  // namespace
