/*
 * Checks that mistakes in animation content are reported with file, JSON path and reason, at two
 * different moments. Mistakes that can be found from the content alone make the load throw, and a
 * table of bad files covers those. Curve paths and event operations also depend on the node tree,
 * so these are checked when an animator goes live and are logged while the rest keeps playing. The
 * last test follows good content from scene JSON to a running animator.
 */
#include <gtest/gtest.h>

#include "AnimTest.h"

namespace {

class AnimationContentTest : public AnimTest {};

struct BadFile {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits.
    const char* name;
    const char* file;
    const char* line;  // expected in the error: file, JSON path, reason
};

// AnimTest already brings in gtest's Test class, so this adds just the parameter interface;
// TestWithParam would add a second Test base.
class BadAnimationContent : public AnimationContentTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadAnimationContent, IsRefusedWithFilePathAndReason) {
    const BadFile& c = GetParam();
    try {
        // The call names no asset type, so the same table can hold clips and controllers.
        engine::AssetDatabase::Current().Load(c.file);
        FAIL() << c.file << " loaded";
    } catch (const engine::ContentError& e) {
        bool found = false;
        // One match among the reported lines is enough, because a load can report several.
        // controllers/bad_clip.json has two rows for this reason: one expects the clip's own line,
        // the other the controller's line for the state that uses the clip.
        for (auto& l : e.lines()) found = found || l.find(c.line) != std::string::npos;
        EXPECT_TRUE(found) << "expected a line with: " << c.line << "\ngot: " << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadAnimationContent,
    ::testing::Values(
        BadFile{"MissingParameter", "controllers/bad_param.json",
                "controllers/bad_param.json: /transitions/0/conditions/0/param: no parameter 'IsOpen'"},
        BadFile{"MissingState", "controllers/bad_state.json", "controllers/bad_state.json: /transitions/0/to: no state 'Show'"},
        BadFile{"MissingSpeedParameter", "controllers/bad_speed.json",
                "controllers/bad_speed.json: /states/0/speedParameter: no parameter 'Speed'"},
        BadFile{"WrongComparison", "controllers/bad_condition.json",
                "controllers/bad_condition.json: /transitions/0/conditions/0/equals: float 'Speed'"},
        BadFile{"BadClipOfAState", "controllers/bad_clip.json", "clips/bad_op.json: /events/0/op"},
        BadFile{"BadClipNamedByTheController", "controllers/bad_clip.json", "controllers/bad_clip.json: /states/0/clip"},
        BadFile{"MissingOperation", "clips/bad_op.json",
                "clips/bad_op.json: /events/0/op: no script type has an operation 'NoSuchOperation'"},
        BadFile{"MissingOperationOfNamedType", "clips/bad_typed_op.json",
                "clips/bad_typed_op.json: /events/0/op: script type 'AnimTestTarget' has no operation 'Nope'"},
        BadFile{"MissingField", "clips/bad_field.json",
                "clips/bad_field.json: /curves/0/field: script type 'AnimTestTarget' has no field 'missing'"},
        BadFile{"UnknownProperty", "clips/bad_property.json", "clips/bad_property.json: /curves/0/property: unknown property 'position.w'"},
        BadFile{"MalformedKey", "clips/bad_keys.json", "clips/bad_keys.json: /curves/0/keys/1: expected [time, value]"},
        BadFile{"EventAfterTheEnd", "clips/bad_event_time.json", "clips/bad_event_time.json: /events/0/time"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimationContentTest, MissingPathsAndOperationsAreReportedWhenTheClipIsBound) {
    // A node without the scripts the clips name.
    auto root = std::make_unique<engine::Node>("Rig");
    auto* a = root->AddScript<engine::Animator>();
    a->controller = engine::Ref<engine::AnimatorController>(Controller("controllers/bind_errors.json"));
    // Binding happens inside this call, so both errors are in the log before a frame has run.
    rig = eng->AddToScene(std::move(root), scene);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "clips/bad_path.json: /curves/0/path: no node 'Hand/Finger' under 'Rig'"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "clips/unbound_op.json: /events/0/op: no script on 'Rig' has an operation"))
        << log.Dump();
    // The good curve of the same clip still plays.
    Frames(30);
    // 30 frames are half a second at 60 frames a second, which puts y at 0.5.
    EXPECT_NEAR(rig->transform.localPosition().y, 0.5f, 1e-3);
    EXPECT_EQ(a->GetCurrentStateName(), "A");
}

TEST_F(AnimationContentTest, AnimatorFieldsLoadFromASceneFile) {
    auto roots = engine::SceneLoader::LoadRoots(engine::Json::parse(R"([{ "name": "Cut", "scripts": [
            { "type": "AnimTestTarget" },
            { "type": "Animator", "fields": { "controller": { "asset": "controllers/cut.json" }, "speed": 0.5 } } ] }])"),
                                                "scenes/test.json", "/roots");
    ASSERT_EQ(roots.size(), 1u);
    engine::Node* n = eng->AddToScene(std::move(roots[0]), scene);
    auto* a = n->GetScript<engine::Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetCurrentStateName(), "Cut");
    Frames(60);
    // 60 frames are one second; at speed 0.5 the one-second clip is half done, so t is 0.5 where
    // the default speed would give 1.
    EXPECT_NEAR(n->GetScript<AnimTestTarget>()->t, 0.5f, 1e-4);
}

}  // namespace
