/*
 * Exercises templates that contain instances of other templates: loading them with overrides,
 * saving them back, and reporting broken ones. The fixtures nest, with story.json using pair.json,
 * which uses figure.json, so overrides apply from the inside out and the outermost file has the
 * last word. Load gives a template's node tree, which the tests inspect, change and pass to
 * SceneSaver, while ErrorsOf feeds inline JSON to SceneLoader and returns the error lines. Probe
 * scripts act as the payload: their fields show which override arrived where, and their shared
 * journal shows whether a callback ran.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/content/NodeTemplate.h"
#include "engine/content/SceneSaver.h"
#include "engine/core/Probe.h"
#include "support/TestEngine.h"

using engine::Json;
using engine::Node;

namespace {

// Returns the raw text, because the round-trip test compares bytes and parsing would hide
// differences in layout.
std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class TemplateInstanceTest : public testing_support::EngineTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("tests/fixtures/templates"); }

    Node* Load(const std::string& file) { return engine::AssetDatabase::Current().Load<engine::NodeTemplate>(file)->root(); }

    // Loads the JSON as if it were the "/roots" list of levels/outer.json, the prefix the messages
    // must carry. An empty result means the load succeeded; an exception of another type is not
    // caught and fails the test.
    std::vector<std::string> ErrorsOf(const std::string& rootsJson) {
        try {
            engine::SceneLoader::LoadRoots(Json::parse(rootsJson), "levels/outer.json", "/roots");
        } catch (const engine::ContentError& e) { return e.lines(); }
        return {};
    }
};

TEST_F(TemplateInstanceTest, EachOverrideKindChangesOnlyItsInstance) {
    Node* story = Load("story.json");
    Node* couple = story->Find("Couple");
    ASSERT_NE(couple, nullptr);
    // The instance entry's own name, active flag and transform.
    EXPECT_FALSE(couple->activeSelf());
    EXPECT_EQ(couple->transform.localPosition(), engine::Vec3(0, 0, 0.75f));
    EXPECT_EQ(couple->transform.localScale(), engine::Vec3(2));
    // Nested instances: pair.json's own overrides, then story.json's on top.
    Node* left = couple->Find("Left");
    Node* right = couple->Find("Right");
    EXPECT_EQ(left->transform.localPosition(), engine::Vec3(-0.5f, 0, 0));
    EXPECT_TRUE(right->Find("Crown")->activeSelf());  // renamed by story.json after pair.json showed it
    // The old name no longer finds the node, so the rename replaced it rather than adding a second
    // one.
    EXPECT_EQ(right->Find("Hat"), nullptr);
    EXPECT_FALSE(left->Find("Hat")->activeSelf());
    EXPECT_EQ(right->Find("Head")->GetScript<Probe>()->label, "right head");
    EXPECT_FLOAT_EQ(right->Find("Head")->GetScript<Probe>()->value, 2.5f);
    EXPECT_FLOAT_EQ(left->Find("Head")->GetScript<Probe>()->value, 0.3f);
    // Angles read back in the 0 to 360 range: -150 + 360 = 210. The other copy's ArmL has a
    // different angle, so the two instances do not share a transform.
    EXPECT_NEAR(left->Find("ArmL")->transform.localEulerAngles().z, 210, 1e-3);  // -150
    EXPECT_NEAR(right->Find("ArmL")->transform.localEulerAngles().z, 352, 1e-3);
    EXPECT_FALSE(left->Find("Head")->GetScript<Probe>()->enabled());
    // Added nodes and scripts.
    ASSERT_NE(left->Find("Head/Tongue"), nullptr);
    // The node was added to one instance only, so its twin from the same template must lack it.
    EXPECT_EQ(right->Find("Head/Tongue"), nullptr);
    ASSERT_EQ(couple->scripts().size(), 1u);
    EXPECT_EQ(couple->GetScript<Probe>()->label, "added");
    // References: inside the template they point into each copy; an override may point
    // anywhere in the outer file, and the outer file may point into an instance.
    EXPECT_EQ(right->GetScript<Probe>()->other.get(), right->Find("Head"));
    EXPECT_EQ(left->GetScript<Probe>()->other.get(), story->Find("Views/Start"));
    EXPECT_EQ(story->GetScript<Probe>()->other.get(), right->Find("Head"));
    // The template itself is untouched.
    Node* figure = Load("templates/figure.json");
    // Loaded on its own, the innermost template still has its own label and no added child, so the
    // overrides did not leak into it.
    EXPECT_EQ(figure->Find("Head")->GetScript<Probe>()->label, "head");
    EXPECT_EQ(figure->Find("Head/Tongue"), nullptr);
    EXPECT_TRUE(Probe::Journal().empty());  // loading runs no callbacks
}

TEST_F(TemplateInstanceTest, LoadThenSaveGivesBackEachFileAndKeepsInstancesAsInstances) {
    for (const char* file : {"story.json", "templates/pair.json", "templates/figure.json"}) {
        std::string text = ReadText(engine::AssetDatabase::Root() / file);
        // The text must match to the byte, so key order, number format and whitespace all count. A
        // fixture edited by hand has to stay in the form Format writes, or this fails.
        EXPECT_EQ(engine::SceneSaver::Format(engine::SceneSaver::SaveTemplate(*Load(file))), text) << file;
    }
    // A change made after loading is saved as an override of the instance, not a flattened copy.
    Node* story = Load("story.json");
    // Both changes are made on the live nodes, two instance levels below story.json, so the saver
    // has to find them by comparing with what the template gives.
    story->Find("Couple/Right/Head")->GetScript<Probe>()->counter = 7;
    story->Find("Couple/Left/Hat")->SetActive(true);
    engine::OrderedJson saved = engine::SceneSaver::SaveTemplate(*story);
    // Index 1 is the Couple entry, so this depends on the order of the children in story.json.
    const auto& couple = saved["root"]["children"][1];
    EXPECT_EQ(couple["instance"], "templates/pair.json");
    // An instance entry that listed its children would be a flattened copy and would no longer
    // follow changes to pair.json.
    EXPECT_FALSE(couple.contains("children"));
    // An override counts only when the whole object is equal, so a missing or additional key makes
    // the search fail.
    auto has = [&](const char* json) {
        for (auto& o : couple["overrides"])
            if (o == engine::OrderedJson::parse(json)) return true;
        return false;
    };
    EXPECT_TRUE(has(R"({"path": "Right/Head", "script": "Probe", "field": "counter", "value": 7})"));
    EXPECT_TRUE(has(R"({"path": "Left/Hat", "active": true})"));
    // This value was already 2.5 on loading; the overrides that existed before must be saved along
    // with the new ones.
    EXPECT_TRUE(has(R"({"path": "Right/Head", "script": "Probe", "field": "value", "value": 2.5})"));
    // Saved and loaded again, the change holds.
    auto roots = engine::SceneLoader::LoadRoots(Json::array({Json::parse(saved["root"].dump())}), "story.json", "/root");
    EXPECT_EQ(roots[0]->Find("Couple/Right/Head")->GetScript<Probe>()->counter, 7);
    EXPECT_TRUE(roots[0]->Find("Couple/Left/Hat")->activeSelf());
}

TEST_F(TemplateInstanceTest, BadInstancesAreOneLineErrorsNamingBothFilesAndNothingLoads) {
    struct Case {
        const char* name;
        const char* entry;
        std::vector<const char*> expected;  // all in one line
    };
    // The expected paths start with /roots/1 because the entry is placed second in the list, after
    // a valid node. For a fault inside an instanced file, the outer location comes first and the
    // inner file with its own path follows.
    const Case cases[] = {
        {"missing file",
         R"({"instance": "templates/nobody.json", "name": "X"})",
         {"levels/outer.json: /roots/1/instance: no template file 'templates/nobody.json'"}},
        {"no such path",
         R"({"instance": "templates/figure.json", "overrides": [{"path": "Head/Nose", "active": false}]})",
         {"levels/outer.json: /roots/1/overrides/0/path: no node 'Head/Nose' in the instance of templates/figure.json", "(at Figure)"}},
        {"no such script",
         R"({"instance": "templates/figure.json", "overrides": [{"path": "ArmL", "script": "Probe", "field": "label", "value": "x"}]})",
         {"levels/outer.json: /roots/1/overrides/0/script: node 'ArmL' of the instance of templates/figure.json has no script 'Probe'"}},
        {"no such field",
         R"({"instance": "templates/figure.json", "overrides": [{"path": "Head", "script": "Probe", "field": "speed", "value": 1}]})",
         {"levels/outer.json: /roots/1/overrides/0/field: unknown field 'speed' of Probe in the instance of templates/figure.json",
          "(at Figure/Head)"}},
        {"wrong value type",
         R"({"instance": "templates/figure.json", "name": "F", "overrides": [{"path": "Head", "script": "Probe", "field": "counter", "value": "three"}]})",
         {"levels/outer.json: /roots/1/overrides/0/value: expected an integer", "templates/figure.json", "(at F/Head)"}},
        {"error inside the instance file",
         R"({"instance": "templates/broken.json"})",
         {"levels/outer.json: /roots/1/instance: templates/broken.json: /root/scripts/0/fields/counter: expected an integer"}},
        {"cycle",
         R"({"instance": "templates/cycle_a.json"})",
         {"levels/outer.json: /roots/1/instance: templates/cycle_a.json: /root/children/0/instance: ",
          "templates/cycle_a.json -> templates/cycle_b.json -> templates/cycle_a.json"}},
        {"two changes in one override",
         R"({"instance": "templates/figure.json", "overrides": [{"path": "Hat", "active": true, "transform": {}}]})",
         {"levels/outer.json: /roots/1/overrides/0: an override changes one thing"}},
    };
    for (const Case& c : cases) {
        // The valid node in front carries a Probe, so a load that went ahead in part would have a
        // script that could leave a trace in the journal checked at the end.
        std::string roots = std::string(R"([{"name": "Root", "scripts": [{"type": "Probe"}]}, )") + c.entry + "]";
        auto errors = ErrorsOf(roots);
        // Must stop the case here, since the checks below read errors[0]. Exactly one line is
        // wanted, so follow-on errors for the same fault fail too.
        ASSERT_EQ(errors.size(), 1u) << c.name << ": " << (errors.empty() ? "no error" : errors[0] + " / " + errors.back());
        EXPECT_EQ(errors[0].find('\n'), std::string::npos) << c.name;
        for (const char* part : c.expected)
            EXPECT_NE(errors[0].find(part), std::string::npos) << c.name << ": no '" << part << "' in\n  " << errors[0];
    }
    EXPECT_TRUE(Probe::Journal().empty());
    // The scene stays empty as well, though the first node of each list was valid.
    EXPECT_TRUE(scene->roots().empty());
}

// --check-content lists a problem inside a template once, however many files use it, and no
// follow-on lines for references into the instance that failed.
TEST_F(TemplateInstanceTest, TheContentCheckReportsAProblemInsideATemplateOnce) {
    auto dir = testing_support::MakeTempDir("check-once");
    std::filesystem::create_directories(dir / "templates");
    std::filesystem::create_directories(dir / "scenes");
    // Only the broken template is copied, so the check runs over a small folder with one known
    // fault.
    std::filesystem::copy_file(engine::AssetDatabase::Root() / "templates/broken.json", dir / "templates/broken.json");
    std::ofstream(dir / "project.json") << R"({"scenes": ["scenes/a.json"]})";
    // B1 and B2 both use the broken template, and the same text is written as two scenes, which
    // makes four uses of one fault. The root's probe also refers to R/B1, an instance that cannot
    // load.
    const char* scene = R"({"kind": "scene", "roots": [{"name": "R", "scripts": [{"type": "Probe", "fields": {"other": {"node": "R/B1"}}}],
        "children": [{"instance": "templates/broken.json", "name": "B1"}, {"instance": "templates/broken.json", "name": "B2"}]}]})";
    std::ofstream(dir / "scenes/a.json") << scene;
    std::ofstream(dir / "scenes/b.json") << scene;
    // CheckAll takes no folder, so the database root is what directs it to the temporary content.
    engine::AssetDatabase::SetRoot(dir);
    std::vector<std::string> errors = engine::SceneLoader::CheckAll();
    // Removed before the expectations; the errors are already held as strings, so the folder is
    // not needed any more.
    std::filesystem::remove_all(dir);
    size_t counter = 0;
    // Adds 1 for each line that contains the text, so a report repeated per use would give more
    // than 1.
    for (auto& l : errors) counter += l.find("/root/scripts/0/fields/counter: expected an integer") != std::string::npos;
    EXPECT_EQ(counter, 1u) << ::testing::PrintToString(errors);
    // The closing quote is part of the search, so it matches a quoted path that ends in R/B1 and
    // not just a mention of the instance.
    for (auto& l : errors) EXPECT_EQ(l.find("R/B1'"), std::string::npos) << l;  // no follow-on for the reference into B1
}

}  // namespace
