/*
 * Drives the inspector with simulated clicks and keys, and checks the live scripts, the badge text
 * and the pixels on the screen. A probe script supplies fields and a command whose effects can be
 * read back directly. Input and log messages are followed by a frame before their results are
 * checked, since the panel and the badge are brought up to date as frames run. The badge tests
 * keep the console closed while an error is pending, because opening it clears the badge.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include "engine/content/ScriptType.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Screenshot.h"
#include "support/InspectorFixture.h"

namespace {

class InspectProbe : public engine::Script {
    ENGINE_SCRIPT(InspectProbe)
public:
    float speed = 1.5f;
    bool spinning = true;
    engine::Ref<engine::Node> target;
    // Not described as a field, so the panel has no editor for it; only the Reset command can
    // change it from there.
    int resets = 0;
    void Reset() { ++resets; }
    static void Describe(engine::TypeBuilder<InspectProbe>& t) {
        t.Field("speed", &InspectProbe::speed);
        t.Field("spinning", &InspectProbe::spinning);
        t.Field("target", &InspectProbe::target);
        t.Command("Reset", &InspectProbe::Reset);
    }
};
ENGINE_REGISTER_SCRIPT(InspectProbe)

// The inspector over a small scene.
class InspectorTest : public testing_support::InspectorFixture {
protected:
    InspectorTest() : InspectorFixture(540, 720) {}
};

TEST_F(InspectorTest, DrawsTheTreeAndEditsAFieldLive) {
    AddCamera({0, 0, -5}, {0.2f, 0.3f, 0.5f, 1});
    AddShape("Cube", "cube", {1, 0.6f, 0.1f, 1});
    engine::Node* world = AddNode("World");
    engine::Node* spinner = AddNode("Spinner", world);
    auto* probe = spinner->AddScript<InspectProbe>();
    probe->target = eng->FindNode("Cube");
    // An inactive node, so that the tree also has one of these to draw.
    AddNode("Hidden", world)->SetActive(false);

    inspector.SetOpen(true);
    EXPECT_TRUE(engine::DebugDraw::inspectorOpen());
    Frame();
    // Pick the node in the tree, as a designer would.
    Click(Centre("tree:World"));
    EXPECT_EQ(inspector.selected(), world);
    // Selecting from code avoids having to unfold World in the tree to reach its child.
    inspector.Select(spinner);
    Frame();

    // Ctrl+click turns the float's slider into a text box with its text selected; type, Enter.
    Click(Centre("InspectProbe.speed"), true);
    ImGui::GetIO().AddInputCharactersUTF8("4.25");
    Frame();
    Press(ImGuiKey_Enter);
    EXPECT_FLOAT_EQ(probe->speed, 4.25f);

    // The authoring command's button runs it.
    Click(Centre("InspectProbe.Reset"));
    EXPECT_EQ(probe->resets, 1);

    // Draws once more so that the picture shows the state after the edit and the command.
    Frame();
    const std::string shot = (std::filesystem::temp_directory_path() / "tapstory-inspector.png").string();
    std::string error;
    ASSERT_TRUE(engine::Screenshot::Save(shot, &error)) << error;
    // The inspector's dark window covers the top of the picture; the game shows below it.
    engine::Color top = ScreenPixel(kW - 10, kH - 60), bottom = ScreenPixel(5, 5);
    // Pixel rows count from the bottom, so kH - 60 lies near the top, under the panel, and (5, 5)
    // is the lower left corner, where the camera's background colour must still show.
    EXPECT_TRUE(top.r < 0.15f && top.b < 0.2f) << render_test::Describe(top);
    EXPECT_TRUE(render_test::Near(bottom, {0.2f, 0.3f, 0.5f, 1})) << render_test::Describe(bottom);
}

TEST_F(InspectorTest, AnErrorShowsABadgeUntilTheConsoleOpens) {
    AddCamera();
    Frame();
    EXPECT_TRUE(inspector.badge().empty());
    EXPECT_FALSE(inspector.wantsDrawing()) << "closed and quiet: nothing to draw";
    engine::Log::Error("levels/level9.json: /root: a template needs a \"root\" node\nsecond line");
    // A second error must not replace the first one in the badge.
    engine::Log::Error("a later error");
    Frame();
    // Only the first line of a message is shown; the text after the newline is left out.
    EXPECT_EQ(inspector.badge(), "levels/level9.json: /root: a template needs a \"root\" node");
    EXPECT_TRUE(inspector.wantsDrawing());
    Frame();  // ImGui sizes a new auto-sized window in its first frame and shows it in the next
    engine::Color badge = ScreenPixel(20, kH - 20);
    EXPECT_TRUE(badge.r > 0.6f && badge.g < 0.2f) << "red at the top left: " << render_test::Describe(badge);
    const std::string shot = (std::filesystem::temp_directory_path() / "tapstory-badge.png").string();
    ASSERT_TRUE(engine::Screenshot::Save(shot));
    inspector.SetOpen(true);
    // Checked before the next frame: opening the console clears the badge at once.
    EXPECT_TRUE(inspector.badge().empty());
    Frame();
}

// The console stays closed throughout, so only the later "reloaded" message can have removed the
// badge.
TEST_F(InspectorTest, TheBadgeGoesWhenTheContentLoadsAgain) {
    AddCamera();
    engine::Log::Error("--watch: levels/level1.json did not load; the running content stays (fix the file and save again)");
    Frame();
    EXPECT_FALSE(inspector.badge().empty());
    engine::Log::Info("--watch: reloaded levels/level1.json");
    Frame();
    EXPECT_TRUE(inspector.badge().empty());
}

}  // namespace
