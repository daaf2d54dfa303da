// "Save to file" in the inspector, driven as a designer would: select a node of a running copy
// of a hand-formatted level file, edit in the panel, press the button, and the file changes on
// the edited lines only and loads to what the running level shows.
#include <gtest/gtest.h>

#include <imgui.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content/AssetDatabase.h"
#include "engine/content/NodeTemplate.h"
#include "engine/content/ScriptType.h"
#include "engine/content/SceneLoader.h"
#include "support/InspectorFixture.h"

namespace {

// Gives the panel a float, a bool, a reference, a field with a very long name and an authoring
// command, so each test has the kind of editor it needs.
class SaveProbe : public engine::Script {
    ENGINE_SCRIPT(SaveProbe)
public:
    // The default of 1 differs from the 1.5 that the story file gives Hand and the 2 that its
    // override gives Bulb, so a value shows which source it came from.
    float speed = 1;
    bool spinning = false;
    engine::Ref<engine::Node> target;
    int aNameMuchLongerThanTheColumnIsWide = 0;
    // Changes speed from code and not through the speed editor, so a save after it must notice the
    // value itself: Bulb's 2 becomes 4.
    void Double() { speed *= 2; }
    static void Describe(engine::TypeBuilder<SaveProbe>& t) {
        t.Field("speed", &SaveProbe::speed);
        t.Field("spinning", &SaveProbe::spinning);
        t.Field("target", &SaveProbe::target);
        t.Field("aNameMuchLongerThanTheColumnIsWide", &SaveProbe::aNameMuchLongerThanTheColumnIsWide);
        t.Command("Double", &SaveProbe::Double);
    }
};
ENGINE_REGISTER_SCRIPT(SaveProbe)

// Spacing no saver would write, so any rewrite of the whole file shows.
const char* kStory = R"({
  "kind": "template",
  "root": {
    "name": "Story",
    "children": [
      { "name": "Hand",   "position": [0, 1, 0],
        "scripts": [ { "type": "SaveProbe", "fields": { "speed": 1.5,   "target": {"node": "Story/Lamp"} } } ] },
      {"instance": "templates/lamp.json", "name": "Lamp",
       "overrides": [
         {"path": "Bulb", "script": "SaveProbe", "field": "speed", "value": 2}
       ]}
    ]
  }
}
)";
// Bulb's script lists no fields, so on its own it has speed 1; only the override in the story file
// makes it 2.
const char* kLamp = R"({"kind": "template", "root": {"name": "Lamp", "children": [
  {"name": "Bulb", "scripts": [{"type": "SaveProbe"}]}]}}
)";

// getline drops the newline, so a text with a final newline and one without give the same list.
// Tests that need exact bytes compare the File() strings instead.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    for (std::string l; std::getline(ss, l);) out.push_back(l);
    return out;
}

// The lines that differ between two texts, after their common first and last lines: what an
// edit touched. Everything outside is byte for byte the same.
struct Diff {
    std::vector<std::string> removed, added;
};
Diff Changed(const std::string& before, const std::string& after) {
    auto a = Lines(before), b = Lines(after);
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    // The tail may only use lines that head has not taken, or the ranges below would end before
    // they begin. For "x x" against "x x x", head is 2 and tail must stay 0, which leaves one
    // added x.
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    return {{a.begin() + static_cast<long>(head), a.end() - static_cast<long>(tail)},
            {b.begin() + static_cast<long>(head), b.end() - static_cast<long>(tail)}};
}

class InspectorSaveTest : public testing_support::InspectorFixture {
protected:
    InspectorSaveTest() : InspectorFixture(900, 720) {}
    // Writes new copies of both files for each fixture, so a save never touches shipped content.
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the path is returned. The function is const but has to remember the folder,
    // which is why root_ is mutable.
    std::string ContentRoot() const override {
        root_ = testing_support::MakeTempDir("inspector-save");
        std::filesystem::create_directories(root_ / "levels");
        std::filesystem::create_directories(root_ / "templates");
        std::ofstream(root_ / "levels/story.json") << kStory;
        std::ofstream(root_ / "templates/lamp.json") << kLamp;
        return root_.string();
    }
    // The base class shuts down first, while its content folder still exists. A test may leave the
    // level read-only, so the permissions come back before the removal, and the error_code
    // overloads keep a failed clean-up from throwing.
    void TearDown() override {
        InspectorFixture::TearDown();
        std::error_code ec;
        std::filesystem::permissions(root_ / "levels/story.json", std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(root_, ec);
    }
    void SetUpScene() override {
        // The template is kept as well as the level made from it, so that a test can instantiate
        // it a second time after a save.
        tpl = engine::AssetDatabase::Current().Load<engine::NodeTemplate>("levels/story.json");
        level = engine::Instantiate(*tpl->root());
    }
    // Reads in binary so that line endings arrive as they are on disk and a string comparison is a
    // byte comparison.
    std::string File() const {
        std::ifstream in(root_ / "levels/story.json", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The saved file loaded on its own, apart from the running copy.
    std::unique_ptr<engine::Node> LoadSaved() {
        auto j = engine::AssetDatabase::ReadJson("levels/story.json");
        auto roots = engine::SceneLoader::LoadRoots(engine::Json::array({j["root"]}), "levels/story.json", "/root");
        // The caller owns the returned tree and must keep it alive while using nodes or scripts
        // found in it.
        return std::move(roots[0]);
    }
    // The frames draw the panel with n selected; Centre can only find widgets that have been
    // drawn, so this comes before any click on a field.
    void Open(engine::Node* n) {
        inspector.SetOpen(true);
        Frame();
        inspector.Select(n);
        Frame();
        Frame();
    }
    // Ctrl+A selects the old text so that the new text replaces it. Ctrl has to be up again before
    // the characters go in, because ImGui text boxes ignore characters while it is held. Enter
    // commits the value.
    void TypeInto(const std::string& widget, const std::string& text) {
        Click(Centre(widget));
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = true;
        Press(ImGuiKey_A);
        io.KeyCtrl = false;
        io.AddInputCharactersUTF8(text.c_str());
        Frame();
        Press(ImGuiKey_Enter);
    }

    mutable std::filesystem::path root_;
    engine::NodeTemplate* tpl = nullptr;
    engine::Node* level = nullptr;
};

TEST_F(InspectorSaveTest, AFieldOfTheFilesOwnNodeChangesInPlace) {
    engine::Node* hand = level->Find("Hand");
    auto* probe = hand->GetScript<SaveProbe>();
    const std::string before = File();
    Open(hand);
    // Ctrl+click turns the slider into a text box; a reference is typed as the file and path.
    Click(Centre("SaveProbe.speed"), true);
    ImGui::GetIO().AddInputCharactersUTF8("4.25");
    Frame();
    Press(ImGuiKey_Enter);
    TypeInto("SaveProbe.target", "levels/story.json: Story/Lamp/Bulb");
    Click(Centre("SaveProbe.spinning"));  // a field the file leaves at its default
    ASSERT_FLOAT_EQ(probe->speed, 4.25f);
    // The typed text names the file and the path, but the running field must point at the node of
    // this level, not at one of a separate copy.
    ASSERT_EQ(probe->target.get(), level->Find("Lamp/Bulb"));
    Click(Centre("save"));
    ASSERT_TRUE(inspector.lastSave().ok) << inspector.lastSave().message;

    Diff d = Changed(before, File());
    // An ASSERT, because the next check indexes the first removed line.
    ASSERT_EQ(d.removed.size(), 1u) << File();
    EXPECT_EQ(d.removed[0], R"(        "scripts": [ { "type": "SaveProbe", "fields": { "speed": 1.5,   "target": {"node": "Story/Lamp"} } } ] },)");
    // The odd three spaces after the speed survive, the reference keeps its object form with a new
    // path, and the field the file did not have goes in after the last one.
    EXPECT_EQ(d.added, std::vector<std::string>{
                           R"(        "scripts": [ { "type": "SaveProbe", "fields": { "speed": 4.25,   "target": {"node": "Story/Lamp/Bulb"}, "spinning": true } } ] },)"});
    auto saved = LoadSaved();
    auto* loaded = saved->Find("Hand")->GetScript<SaveProbe>();
    EXPECT_FLOAT_EQ(loaded->speed, 4.25f);
    // The reference must resolve inside the freshly loaded tree, so it is compared with that
    // tree's own Bulb.
    EXPECT_EQ(loaded->target.get(), saved->Find("Lamp/Bulb"));
    EXPECT_TRUE(loaded->spinning);
    // The level made again from the loaded template has the edit too.
    engine::Node* again = engine::Instantiate(*tpl->root());
    EXPECT_FLOAT_EQ(again->Find("Hand")->GetScript<SaveProbe>()->speed, 4.25f);
}

TEST_F(InspectorSaveTest, ANodeOfAnInstanceGetsOverridesByPath) {
    engine::Node* bulb = level->Find("Lamp/Bulb");
    auto* probe = bulb->GetScript<SaveProbe>();
    // A speed of 2 proves that the override was applied over the default of 1 before any edit is
    // made.
    ASSERT_FLOAT_EQ(probe->speed, 2);
    const std::string before = File();
    Open(bulb);
    // The authoring command changes the field that an override already sets; the checkbox and
    // the position are new overrides.
    Click(Centre("SaveProbe.Double"));
    Click(Centre("SaveProbe.spinning"));
    const auto& pos = inspector.widgets().at("transform.position");
    // The three position boxes share one widget rectangle, so a sixth of its width is the middle
    // of the first box: from 300 to 600 the click lands at 350, inside 300 to 400.
    Click({pos.x0 + (pos.x1 - pos.x0) / 6, (pos.y0 + pos.y1) / 2}, true);  // its x
    ImGui::GetIO().AddInputCharactersUTF8("0.5");
    Frame();
    Press(ImGuiKey_Enter);
    ASSERT_FLOAT_EQ(probe->speed, 4);
    ASSERT_TRUE(probe->spinning);
    Click(Centre("save"));
    ASSERT_TRUE(inspector.lastSave().ok) << inspector.lastSave().message;

    Diff d = Changed(before, File());
    // The old override was the last in its list and had no comma. It counts as changed both for
    // its value and for the comma it now needs.
    EXPECT_EQ(d.removed, std::vector<std::string>{R"(         {"path": "Bulb", "script": "SaveProbe", "field": "speed", "value": 2})"}) << File();
    EXPECT_EQ(d.added, (std::vector<std::string>{
                           R"(         {"path": "Bulb", "script": "SaveProbe", "field": "speed", "value": 4},)",
                           R"(         {"path": "Bulb", "script": "SaveProbe", "field": "spinning", "value": true},)",
                           R"(         {"path": "Bulb", "transform": {"position": [0.5, 0, 0]}})"}));
    auto saved = LoadSaved();
    auto* loaded = saved->Find("Lamp/Bulb")->GetScript<SaveProbe>();
    EXPECT_FLOAT_EQ(loaded->speed, 4);
    EXPECT_TRUE(loaded->spinning);
    EXPECT_FLOAT_EQ(saved->Find("Lamp/Bulb")->transform.localPosition().x, 0.5f);
    // Saved: nothing is left to save.
    EXPECT_TRUE(inspector.EditsOf(*bulb).empty());
}

// The cases run in order on one level. The first leaves its unsaved change on Hand, and the third
// selects Hand again, so there one reference that cannot be written holds back the whole save.
TEST_F(InspectorSaveTest, WhatCannotBeSavedSaysWhyAndWritesNothing) {
    enum class Make { ReadOnlyFile, NodeMadeInPlay, ReferenceOutOfTheFile };
    struct Case {
        const char* name;
        Make make;
        const char* why;
    };
    for (const Case& c : {Case{"a read-only file", Make::ReadOnlyFile, "read-only"},
                          Case{"a node made in play", Make::NodeMadeInPlay, "comes from no file"},
                          Case{"a reference the file cannot name", Make::ReferenceOutOfTheFile, "levels/story.json cannot name"}}) {
        SCOPED_TRACE(c.name);
        // Undoes the read-only state of the first case; otherwise the later ones would fail for
        // that reason and not their own.
        std::filesystem::permissions(root_ / "levels/story.json", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        engine::Node* n = level->Find("Hand");
        if (c.make == Make::ReadOnlyFile) std::filesystem::permissions(root_ / "levels/story.json", std::filesystem::perms::owner_read);
        if (c.make == Make::NodeMadeInPlay) {
            n = AddNode("Spawned");
            n->AddScript<SaveProbe>();
        }
        const std::string before = File();
        Open(n);
        if (c.make == Make::ReferenceOutOfTheFile) {
            AddNode("Elsewhere");
            // Elsewhere is a node of the running scene but not of the story file, so the reference
            // works live and has no path the file could hold.
            TypeInto("SaveProbe.target", R"({"node": "Elsewhere"})");
            // Shows that the edit itself was accepted, so the failure below belongs to the save.
            ASSERT_TRUE(n->GetScript<SaveProbe>()->target);
        } else {
            Click(Centre("SaveProbe.spinning"));
        }
        // Made anew for each case right before the button is pressed, so an error from an earlier
        // case cannot satisfy the check.
        engine::LogCapture log;
        Click(Centre("save"));
        EXPECT_FALSE(inspector.lastSave().ok);
        EXPECT_NE(inspector.lastSave().message.find(c.why), std::string::npos) << inspector.lastSave().message;
        EXPECT_EQ(File(), before);
        // A refused save must not leave its side file next to the level either.
        EXPECT_FALSE(std::filesystem::exists(root_ / "levels/story.json.saving"));
        bool logged = false;
        for (auto& l : log.Lines()) logged |= l.level == engine::LogLevel::Error && l.text == inspector.lastSave().message;
        EXPECT_TRUE(logged) << "the reason goes to the log too";
        EXPECT_FALSE(inspector.EditsOf(*n).empty()) << "a failed save keeps the edit for the next try";
    }
}

TEST_F(InspectorSaveTest, LongFieldNamesShowWhole) {
    Open(level->Find("Hand"));
    const auto& w = inspector.widgets();
    // The label is recorded under the field's key with "name:" in front, apart from its editor. A
    // missing key makes at() throw, which fails the test.
    const auto name = w.at("name:SaveProbe.aNameMuchLongerThanTheColumnIsWide");
    const auto value = w.at("SaveProbe.aNameMuchLongerThanTheColumnIsWide");
    const ImVec2 whole = ImGui::CalcTextSize("aNameMuchLongerThanTheColumnIsWide");
    EXPECT_LE(name.x1, value.x0) << "the name stops before its editor";
    // The label passes if it is as wide as the full text, with one pixel for rounding, or more
    // than one and a half lines tall. With 13-pixel lines a wrapped label of 26 passes the 19.5
    // limit, and a cut single line of 13 does not.
    EXPECT_TRUE(name.x1 - name.x0 >= whole.x - 1 || name.y1 - name.y0 > whole.y * 1.5f) << "on one line, or wrapped onto more";
}

}  // namespace
