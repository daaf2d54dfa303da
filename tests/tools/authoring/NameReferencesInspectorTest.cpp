// The name-reference commands from the inspector, over the shipped paint demo: the designer
// selects the panel's node, presses DataTypesRunner's FindByNamesAll, and a broken reference is
// bound again. The picture is kept in TAPSTORY_SCREENS_DIR when set.
#include <gtest/gtest.h>

#include <imgui.h>

#include <cstdlib>

#include "engine/content/SceneLoader.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Text.h"
#include "support/InspectorFixture.h"
#include "tools/paint/PaintDemo.h"

namespace {

class NameReferencesInspectorTest : public testing_support::InspectorFixture {
protected:
    NameReferencesInspectorTest() : InspectorFixture(540, 960) {}
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }
    void SetUpScene() override {
        engine::SceneLoader::InstallProject();
        eng->LoadScene(2);
    }
};

TEST_F(NameReferencesInspectorTest, TheFindCommandsButtonBindsABrokenReferenceAgain) {
    engine::Node* node = eng->FindNode("PaintDemo");
    auto* demo = node->GetScript<PaintDemo>();
    demo->m_status.Value.Reset();
    inspector.SetOpen(true);
    Frame();
    inspector.Select(node);
    Frame();
    Frame();
    Click(Centre("DataTypesRunner.FindByNamesAll"));
    ASSERT_TRUE(demo->m_status.Value);
    EXPECT_EQ(demo->m_status.ReferencedNode()->Path(), "MainCanvas/UI/PaintPanel/Status");
    Frame();
    if (const char* dir = std::getenv("TAPSTORY_SCREENS_DIR")) {
        std::filesystem::create_directories(dir);
        engine::Screenshot::Save((std::filesystem::path(dir) / "paint-inspector.png").string());
    }
}

}  // namespace
