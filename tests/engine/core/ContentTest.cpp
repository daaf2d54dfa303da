/*
 * Loads node trees from JSON and checks what comes out: error lines for bad content, template
 * copies, and saved trees that load back unchanged. Bad content is passed as strings through
 * ErrorsOf, while the template tests read levels/pair.json from the fixture folder. The Probe
 * journal shows which callbacks ran, so an empty journal means no script was created. The last
 * test runs the built program as a separate process to check its exit code and error output.
 */
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <fstream>

#include "Probe.h"
#include "engine/content/NodeTemplate.h"
#include "support/TestEngine.h"

using engine::Json;
using engine::Node;

namespace {

class ContentTest : public testing_support::EngineTest {
protected:
    // Makes asset paths such as levels/pair.json resolve inside the test fixtures.
    std::string ContentRoot() const override { return testing_support::SourcePath("tests/fixtures/core"); }

    // Returns the lines of the ContentError, or an empty list when the load succeeds. The two
    // strings passed on become the file name and the path prefix seen at the start of the
    // messages.
    std::vector<std::string> ErrorsOf(const std::string& rootsJson) {
        try {
            engine::SceneLoader::LoadRoots(Json::parse(rootsJson), "scene.json", "/roots");
        } catch (const engine::ContentError& e) { return e.lines(); }
        return {};
    }
};

TEST_F(ContentTest, EachKindOfBadContentNamesFilePathAndReason) {
    struct Case {
        const char* name;
        const char* json;
        const char* expected;
    };
    // A missing asset is reported under its own file name with path /, not under scene.json. In
    // the wrong-script row, peer is a Ref to a Probe, so node B exists but cannot satisfy it.
    const Case cases[] = {
        {"unknown type", R"([{"name":"A","scripts":[{"type":"Nope"}]}])",
         "scene.json: /roots/0/scripts/0/type: unknown script type 'Nope'"},
        {"unknown field", R"([{"name":"A","scripts":[{"type":"Probe","fields":{"speed":1}}]}])",
         "scene.json: /roots/0/scripts/0/fields/speed: unknown field 'speed' of Probe"},
        {"wrong type", R"([{"name":"A","scripts":[{"type":"Probe","fields":{"counter":"three"}}]}])",
         "scene.json: /roots/0/scripts/0/fields/counter: expected an integer"},
        {"dangling path", R"([{"name":"A","scripts":[{"type":"Probe","fields":{"other":{"node":"A/Missing"}}}]}])",
         "scene.json: /roots/0/scripts/0/fields/other: no node at path 'A/Missing'"},
        {"missing file", R"([{"name":"A","scripts":[{"type":"Probe","fields":{"other":{"asset":"levels/none.json"}}}]}])",
         "levels/none.json: /: file not found"},
        {"wrong script on node",
         R"([{"name":"A","children":[{"name":"B"}],"scripts":[{"type":"Probe","fields":{"peer":{"node":"A/B"}}}]}])",
         "/roots/0/scripts/0/fields/peer: node 'A/B' has no script"},
        {"unknown node key", R"([{"name":"A","colour":1}])", "scene.json: /roots/0/colour: unknown node key"},
    };
    for (const Case& c : cases) {
        auto errors = ErrorsOf(c.json);
        // Stops here on an empty list, because the failure message below reads errors[0].
        ASSERT_FALSE(errors.empty()) << c.name;
        bool found = false;
        // Searches for a substring, since a line may go on after the reason, as with the "(at A)"
        // ending in the last test.
        for (auto& e : errors) found |= e.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.name << ": expected a line containing\n  " << c.expected << "\ngot\n  " << errors[0];
    }
}

TEST_F(ContentTest, AllErrorsAreReportedAndNothingIsLeftInTheScene) {
    // Three separate mistakes on two roots: an unknown type, 1.5 for an integer field and 3 for
    // active. Getting three lines shows that loading goes on past the first error.
    auto errors =
        ErrorsOf(R"([{"name":"A","scripts":[{"type":"Nope"},{"type":"Probe","fields":{"counter":1.5}}]},{"name":"B","active":3}])");
    EXPECT_EQ(errors.size(), 3u);
    EXPECT_TRUE(Probe::Journal().empty());  // nothing was created
    EXPECT_TRUE(scene->roots().empty());
}

TEST_F(ContentTest, TemplatesAreSceneless_InstantiateCopiesFieldsAndRepointsInnerReferences) {
    auto* tpl = engine::AssetDatabase::Current().Load<engine::NodeTemplate>("levels/pair.json");
    Node* original = tpl->root();
    EXPECT_TRUE(original->isTemplate());
    EXPECT_TRUE(Probe::Journal().empty());  // templates never run callbacks

    // The copy joins the scene, so its callbacks run inside this call, unlike those of the
    // template.
    Node* copy = eng->Instantiate(*original);
    EXPECT_EQ(copy->name(), "Pair(Clone)");
    EXPECT_EQ(copy->transform.localPosition(), engine::Vec3(1, 2, 3));
    auto* p = copy->GetScript<Probe>();
    EXPECT_EQ(p->label, "root");
    EXPECT_EQ(p->counter, 4);
    EXPECT_FLOAT_EQ(p->value, 2.5f);
    // Both references must point into the copy. If they were copied as they stand, they would
    // still lead to the template's child.
    EXPECT_EQ(p->other.get(), copy->GetChild(0));
    EXPECT_EQ(p->peer.get(), copy->GetChild(0)->GetScript<Probe>());
    EXPECT_FALSE(copy->GetChild(0)->activeSelf());
    EXPECT_FALSE(copy->GetChild(0)->GetScript<Probe>()->enabled());
    // The child is inactive, so it adds no entries, and no frame has run yet, so there is no
    // root.start.
    EXPECT_EQ(Probe::Journal(), (std::vector<std::string>{"root.create", "root.enable"}));

    // Every loaded node, template nodes included, in one stable order.
    std::vector<std::string> names;
    eng->ForEachLoadedNode([&](Node& n) { names.push_back(n.name() + (n.isTemplate() ? "*" : "")); });
    // Scene nodes come before templates, parents before children, and the inactive Inner is still
    // listed.
    EXPECT_EQ(names, (std::vector<std::string>{"Pair(Clone)", "Inner", "Pair*", "Inner*"}));
}

TEST_F(ContentTest, SavedTreesLoadBackToTheSameJson) {
    auto* tpl = engine::AssetDatabase::Current().Load<engine::NodeTemplate>("levels/pair.json");
    Json saved = engine::SceneLoader::SaveNode(*tpl->root());
    // LoadRoots expects an array of roots, so the single saved node is wrapped in one.
    auto roots = engine::SceneLoader::LoadRoots(Json::array({saved}), "saved.json", "/roots");
    EXPECT_EQ(engine::SceneLoader::SaveNode(*roots[0]), saved);
    // Node references are saved as paths that start at the root's name.
    EXPECT_EQ(saved["scripts"][0]["fields"]["other"], Json({{"node", "Pair/Inner"}}));
}

TEST_F(ContentTest, ProgramExitsTwoWithOneLinePerContentError) {
    auto dir = saveDir / "content";
    std::filesystem::create_directories(dir / "scenes");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program starts.
    std::ofstream(dir / "project.json") << R"({"scenes":["scenes/main.json"]})";
    std::ofstream(dir / "scenes/main.json") << R"({"kind":"scene","roots":[{"name":"A","scripts":[{"type":"Nope"}]}]})";
    std::string cmd = std::string(TAPSTORY_BINARY) + " --headless --frames 1 --save-dir " + saveDir.string() + " --content " +
                      dir.string() + " 2>" + (saveDir / "err.txt").string();
    // The command sends stderr to a file for reading back. system returns a wait status rather
    // than the exit code, so WEXITSTATUS has to extract the 2.
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 2);
    std::ifstream in(saveDir / "err.txt");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "scenes/main.json: /roots/0/scripts/0/type: unknown script type 'Nope' (at A)");
}

}  // namespace
