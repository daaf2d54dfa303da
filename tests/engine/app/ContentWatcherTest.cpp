#include <gtest/gtest.h>

#include <fstream>

#include "content/ShippedGame.h"
#include "engine/app/ContentWatcher.h"
#include "engine/platform/store/SettingsStore.h"
#include "game/data/MainData.h"

namespace {

// The shipped game on a copy of its content folder, so the test can edit files under it.
class ContentWatcherTest : public ShippedGameTest {
protected:
    void SetUp() override {
        copy = testing_support::MakeTempDir(std::string("watch-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::copy(testing_support::SourcePath("content"), copy, std::filesystem::copy_options::recursive);
        ShippedGameTest::SetUp();
    }
    void TearDown() override {
        ShippedGameTest::TearDown();
        std::filesystem::remove_all(copy);
    }
    std::string ContentRoot() const override { return copy.string(); }

    engine::Json Read(const std::string& rel) {
        std::ifstream in(copy / rel);
        return engine::Json::parse(in);
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(copy / rel, std::ios::trunc) << text; }
    // Polls like the program's loop does between frames, until the change is seen.
    engine::ContentWatcher::Result Update(engine::ContentWatcher& w) {
        for (int i = 0; i < 200; ++i) {
            auto changed = w.Poll();
            if (!changed.empty()) return engine::ContentWatcher::Reload(*eng, changed);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "no change was reported";
        return {};
    }

    std::filesystem::path copy;
};

TEST_F(ContentWatcherTest, AChangedLevelIsRebuiltAndABrokenOneKeepsTheRunningContent) {
    LoadGame();
    engine::ContentWatcher watcher(copy);
    ASSERT_TRUE(watcher.ok()) << watcher.error();
    MainData::Instance()->currentLevel = 0;
    ASSERT_TRUE(level());
    ASSERT_EQ(level()->node().name(), "Level1(Clone)");
    engine::SettingsStore::Current().SetInt("watchProbe", 42);
    const uint64_t before = level()->node().instanceId();

    // A designer adds a node to level 1 and saves.
    engine::Json j = Read("levels/level1.json");
    const std::string good = j.dump(1);
    j["root"]["children"].push_back({{"name", "WatchMarker"}, {"position", {1, 2, 3}}});
    Write("levels/level1.json", j.dump(1));
    auto r = Update(watcher);
    EXPECT_TRUE(r.reloaded) << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_NE(std::find(r.assets.begin(), r.assets.end(), "levels/level1.json"), r.assets.end());
    Frames(2);
    ASSERT_TRUE(level());
    EXPECT_NE(level()->node().instanceId(), before);
    ASSERT_TRUE(L("WatchMarker")) << "the rebuilt level has the new node";
    EXPECT_EQ(L("WatchMarker")->transform.localPosition(), engine::Vec3(1, 2, 3));
    EXPECT_EQ(MainData::Instance()->currentLevel, 0) << "the level number stays";
    EXPECT_EQ(engine::SettingsStore::Current().GetInt("watchProbe"), 42) << "the save stays";

    // Half a file (an editor still writing): the old content runs on, the errors are logged.
    const uint64_t running = level()->node().instanceId();
    engine::LogCapture log;
    Write("levels/level1.json", good.substr(0, good.size() / 2));
    r = Update(watcher);
    EXPECT_FALSE(r.reloaded);
    ASSERT_FALSE(r.errors.empty());
    EXPECT_NE(r.errors[0].find("levels/level1.json: /: malformed JSON"), std::string::npos) << r.errors[0];
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "levels/level1.json"));
    Frames(2);
    ASSERT_TRUE(level());
    EXPECT_EQ(level()->node().instanceId(), running) << "the running level was not touched";
    EXPECT_TRUE(L("WatchMarker"));

    // A whole file with a bad field is refused the same way; the next good save is taken.
    engine::Json bad = engine::Json::parse(good);
    bad["root"]["scripts"][0]["fields"]["noSuchField"] = 1;
    Write("levels/level1.json", bad.dump(1));
    r = Update(watcher);
    EXPECT_FALSE(r.reloaded);
    Frames(1);
    EXPECT_EQ(level()->node().instanceId(), running);

    Write("levels/level1.json", good);
    r = Update(watcher);
    EXPECT_TRUE(r.reloaded);
    Frames(2);
    ASSERT_TRUE(level());
    EXPECT_FALSE(L("WatchMarker")) << "back to the shipped level";
}

}  // namespace
