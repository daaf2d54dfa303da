// The waypoint graph's authoring commands run through `tapstory --edit FILE --run ... --save`.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "support/TestEngine.h"

namespace {

// Each test works in its own temporary content directory, named after the running test, so the
// file one run saves is there for the next run in the same test and is removed in TearDown.
class WayGraphAuthoringTest : public ::testing::Test {
protected:
    // The scene starts with A-B linked and built. linkFrom and linkTo already hold B and C,
    // because the AddLink command is run without arguments and takes its two points from these
    // fields.
    void SetUp() override {
        dir = testing_support::MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "scenes");
        std::ofstream(dir / "project.json") << R"({"scenes":["scenes/ways.json"]})";
        std::ofstream(dir / "scenes/ways.json") << R"({"kind":"scene","name":"Ways","roots":[
          {"name":"Ways","scripts":[
             {"type":"WayPointSystem","fields":{"wayLinksTr":{"node":"Ways/Links"},
               "linkFrom":{"node":"Ways/B","script":"WayPoint"},"linkTo":{"node":"Ways/C","script":"WayPoint"}}},
             {"type":"PathFinder"}],
           "children":[
             {"name":"A","position":[0,0,0],"scripts":[{"type":"PathFindingPoint"},{"type":"WayPoint"}]},
             {"name":"B","position":[1,0,0],"scripts":[{"type":"PathFindingPoint"},{"type":"WayPoint"}]},
             {"name":"C","position":[2,0,0],"scripts":[{"type":"PathFindingPoint"},{"type":"WayPoint"}]},
             {"name":"Links","children":[{"name":"AB","scripts":[{"type":"WayLink","fields":{
               "p1":{"node":"Ways/A","script":"WayPoint"},"p2":{"node":"Ways/B","script":"WayPoint"},"isBuilt":true}}]}]}]}]})";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Puts --content and the directory ahead of the given arguments and returns the exit code. The
    // error output is captured into err, which each call overwrites, so an assertion can print it
    // when a run fails.
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--content", dir.string()});
        testing::internal::CaptureStderr();
        const int code = engine::RunApp(args);
        err = testing::internal::GetCapturedStderr();
        return code;
    }
    std::filesystem::path dir;
    std::string err;
    engine::LogCapture log;
};

TEST_F(WayGraphAuthoringTest, ADesignerLinksPointsAndBuildsThePathsFromTheCommandLine) {
    // The commands run in the order given: B-C must be linked before BuildPath for all three
    // points to be connected, which gives 3 x 3 = 9 ordered pairs, each point with itself
    // included.
    ASSERT_EQ(Run({"--edit", "scenes/ways.json", "--run", "Ways:WayPointSystem.AddLink", "--run", "Ways:WayPointSystem.BuildPath", "--run",
                   "Ways:PathFinder.InitPathPointsFromWaypointSystem", "--save"}),
              0)
        << err;
    EXPECT_TRUE(log.Contains("Created paths: 9")) << log.Dump();
    std::ifstream in(dir / "scenes/ways.json");
    const nlohmann::json saved = nlohmann::json::parse(in);
    // Index 3 is Links, after A, B and C. The link from the scene stays at 0 and the added one
    // follows at 1.
    const auto& links = saved["roots"][0]["children"][3]["children"];
    ASSERT_EQ(links.size(), 2u) << links.dump();
    EXPECT_EQ(links[1]["name"], "WayLink");
    EXPECT_EQ(links[1]["scripts"][0]["fields"]["p1"]["node"], "Ways/B");

    // Starts again from the file the first run saved, so it has two links to remove.
    EXPECT_EQ(Run({"--edit", "scenes/ways.json", "--run", "Ways:WayPointSystem.DestroyLinks", "--save"}), 0) << err;
    std::ifstream again(dir / "scenes/ways.json");
    // A node left without children is saved with no "children" key at all, not with an empty
    // array.
    EXPECT_FALSE(nlohmann::json::parse(again)["roots"][0]["children"][3].contains("children"));
}

}  // namespace
