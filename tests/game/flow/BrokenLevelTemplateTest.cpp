// A level template that fails to load costs only its own catalogue entry: the game starts and
// plays the other levels, the empty entry is reported when reached, and the content check fails.
#include <filesystem>
#include <fstream>

#include "FlowScene.h"
#include "engine/content/SceneLoader.h"

namespace {

class BrokenLevelTemplateTest : public FlowSceneTest {
protected:
    void SetUp() override {
        content = testing_support::MakeTempDir("broken_level_content");
        std::filesystem::copy(testing_support::SourcePath("tests/fixtures/flow"), content, std::filesystem::copy_options::recursive);
        std::ofstream(content / "levels/level1.json")
            << R"({ "kind": "template", "root": { "name": "L1", "scripts": [ { "type": "NoSuchScript" } ] } })";
        FlowSceneTest::SetUp();
    }
    void TearDown() override {
        FlowSceneTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(content, ec);
    }
    std::string ContentRoot() const override { return content.string(); }
    std::filesystem::path content;
};

TEST_F(BrokenLevelTemplateTest, TheGameRunsWithTheEntryEmptyAndTheCheckNamesTheFile) {
    Launch();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "levels/level1.json: /root/scripts/0/type")) << log.Dump();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "scenes/flow.json")) << log.Dump();
    auto* db = EditorDatabase::Instance();
    ASSERT_EQ(db->levelDatas.size(), 3u);
    EXPECT_TRUE(db->levelDatas[0]);
    EXPECT_FALSE(db->levelDatas[1]);
    EXPECT_TRUE(db->levelDatas[2]);
    Frames(2);
    ASSERT_NE(CurrentLevel(), nullptr) << "level 1 of the catalogue still plays";

    // Reaching the broken entry: the catalogue's message for an empty entry, and no level.
    LevelManager::Instance()->CreateLevel(1, false);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "levelDatas at index 1 is null"));
    EXPECT_EQ(CurrentLevel(), nullptr);

    std::vector<std::string> errors = engine::SceneLoader::CheckAll();
    bool named = false;
    for (auto& e : errors) named = named || e.rfind("levels/level1.json: /root/scripts/0/type", 0) == 0;
    EXPECT_TRUE(named) << ::testing::PrintToString(errors);
}

}  // namespace
