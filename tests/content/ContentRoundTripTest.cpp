// Every shipped scene and template loads and saves back to the same bytes, so the saver (and
// the authoring commands built on it) never rewrites a file a designer did not change.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/content/NodeTemplate.h"
#include "engine/content/SceneSaver.h"
#include "support/TestEngine.h"

namespace {
namespace fs = std::filesystem;

class ContentRoundTripTest : public testing_support::EngineTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }
};

TEST_F(ContentRoundTripTest, EveryShippedSceneAndTemplateSavesBackByteForByte) {
    int files = 0, instances = 0;
    for (auto& e : fs::recursive_directory_iterator(engine::AssetDatabase::Root())) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        const std::string rel = fs::relative(e.path(), engine::AssetDatabase::Root()).generic_string();
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        engine::Json j = engine::Json::parse(text.str());
        const std::string kind = j.is_object() ? j.value("kind", std::string()) : std::string();
        std::string saved;
        std::vector<std::unique_ptr<engine::Node>> roots;
        if (kind == "template") {
            engine::Node* root = engine::AssetDatabase::Current().Load<engine::NodeTemplate>(rel)->root();
            root->Walk([&](engine::Node& n) { instances += !n.instanceOf.empty(); });
            saved = engine::SceneSaver::Format(engine::SceneSaver::SaveTemplate(*root));
        } else if (kind == "scene") {
            roots = engine::SceneLoader::LoadRoots(j["roots"], rel, "/roots");
            std::vector<const engine::Node*> raw;
            for (auto& r : roots) raw.push_back(r.get());
            saved = engine::SceneSaver::Format(engine::SceneSaver::SaveRoots(j.value("name", std::string()), raw));
        } else {
            continue;
        }
        ++files;
        if (saved == text.str()) continue;
        // Point at the first line that differs rather than dumping two whole files.
        std::istringstream a(text.str()), b(saved);
        std::string la, lb;
        int line = 1;
        while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
        ADD_FAILURE() << rel << " changes when saved, first at line " << line << ":\n  file:  " << la << "\n  saved: " << lb;
    }
    EXPECT_GT(files, 40);
    EXPECT_GT(instances, 100);  // the levels are made of instances, not flattened copies
}

}  // namespace
