// Every shipped scene and template loads and saves back to the same content, so the saver (and
// the authoring commands built on it) never changes what a file says. The text may differ: a
// designer lays a file out by hand as they like (`--format FILE` writes the saver's layout).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/content/NodeTemplate.h"
#include "engine/content/SceneSaver.h"
#include "support/TestEngine.h"

namespace {
namespace fs = std::filesystem;

// Equal as content: objects by key whatever their order, numbers as the float they load into.
bool SameContent(const engine::Json& a, const engine::Json& b, const std::string& at, std::string& where) {
    if (a.is_number() && b.is_number() && static_cast<float>(a.get<double>()) == static_cast<float>(b.get<double>())) return true;
    if (a.type() != b.type() || a.size() != b.size()) {
        where = (at.empty() ? "/" : at) + ": " + a.dump().substr(0, 80) + " becomes " + b.dump().substr(0, 80);
        return false;
    }
    if (a.is_object()) {
        for (auto& [k, v] : a.items())
            if (!b.contains(k) || !SameContent(v, b[k], at + "/" + k, where)) {
                if (where.empty()) where = at + "/" + k + ": dropped";
                return false;
            }
        return true;
    }
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameContent(a[i], b[i], at + "/" + std::to_string(i), where)) return false;
        return true;
    }
    if (a == b) return true;
    where = (at.empty() ? "/" : at) + ": " + a.dump() + " becomes " + b.dump();
    return false;
}

class ContentRoundTripTest : public testing_support::EngineTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }
};

TEST_F(ContentRoundTripTest, EveryShippedSceneAndTemplateSavesBackToTheSameContent) {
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
        std::string where;
        if (!SameContent(j, engine::Json::parse(saved), "", where)) ADD_FAILURE() << rel << " changes when saved, at " << where;
    }
    EXPECT_GT(files, 40);
    EXPECT_GT(instances, 100);  // the levels are made of instances, not flattened copies
}

}  // namespace
