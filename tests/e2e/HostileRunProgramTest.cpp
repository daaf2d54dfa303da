// The real program against a hostile start: damaged saved values, a save folder in use by
// another game, odd flags, signals and broken content. Each run ends with a clear exit code.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/platform/savedir/SaveDirLock.h"
#include "engine/platform/store/SettingsStore.h"
#include "support/ProgramRun.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;

class HostileRun : public testing::Test {
protected:
    void SetUp() override {
        base = testing_support::MakeTempDir("e2e-hostile");
        save = base / "save";
        content = fs::path(TAPSTORY_SOURCE_DIR) / "content";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    ProgramRun Run(std::vector<std::string> args, const std::string& prefix = {}) {
        return testing_support::RunProgram(args, base / ("err" + std::to_string(++runs) + ".txt"), prefix);
    }
    std::vector<std::string> Headless(std::vector<std::string> extra) {
        std::vector<std::string> args{"--headless", "--content", content.string(), "--save-dir", save.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    fs::path base, save, content;
    int runs = 0;
};

// A level number at the top of int and money of inf: the bot still gets a level and is paid.
TEST_F(HostileRun, StoredTopLevelNumberAndInfiniteMoneyStillPlay) {
    {
        engine::SettingsStore store;
        ASSERT_TRUE(store.Open(save));
        store.SetInt("currentLevel", 2147483647);
        store.SetString("money", "inf");
    }
    ProgramRun r = Run(Headless({"--autoplay", "--levels", "1"}));
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.out.size(), 1u) << r.err;
    EXPECT_EQ(r.out[0].rfind("level 2147483646: happy, balance ", 0), 0u) << r.out[0];
    EXPECT_NE(r.err.find("'currentLevel'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("'money'"), std::string::npos) << r.err;
}

// At the top level number the number cannot go up any more: the bot still counts what it played.
TEST_F(HostileRun, BotStopsAfterTheLevelsAskedAtTheTopLevelNumber) {
    {
        engine::SettingsStore store;
        ASSERT_TRUE(store.Open(save));
        store.SetInt("currentLevel", 2147483647);
    }
    ProgramRun r = Run(Headless({"--autoplay", "--levels", "3", "--answer", "right"}), "timeout -s KILL 120");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.out.size(), 3u) << r.err;
    EXPECT_EQ(r.out[2].rfind("level 2147483647: happy", 0), 0u) << r.out[2];
}

// A save folder behind a dangling link: the run plays, but it does not end as a success, and a
// stop does not claim the progress was saved.
TEST_F(HostileRun, SaveThatNeverWorkedEndsWithOneClearMessageAndExitOne) {
    fs::create_symlink(base / "nowhere", base / "link");
    const std::string link = (base / "link").string();
    ProgramRun r = Run({"--headless", "--content", content.string(), "--save-dir", link, "--autoplay", "--levels", "1"});
    EXPECT_EQ(r.code, 1) << r.err;
    const std::string message = "tapstory: the progress of this run could not be saved to " + link + "/prefs.sqlite3";
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("tapstory: ", r.err.find(message) + 1), std::string::npos) << "one message\n" << r.err;

    r = Run({"--headless", "--content", content.string(), "--save-dir", link, "--autoplay", "--levels", "100000"}, "timeout --preserve-status -s TERM 3");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("stopped by SIGTERM; progress could not be saved"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("progress is saved"), std::string::npos) << r.err;
}

// A level of the catalogue that cannot be built (here: its controller file is gone) ends the start
// at once with the lines --check-content gives, instead of a start screen that waits forever.
TEST_F(HostileRun, BrokenLevelEndsTheStartAtOnceNamingFilePathAndReason) {
    const fs::path broken = base / "content";
    fs::copy(content, broken, fs::copy_options::recursive);
    fs::remove(broken / "controllers" / "levels" / "tongue.json");
    const auto start = std::chrono::steady_clock::now();
    ProgramRun r = Run({"--headless", "--content", broken.string(), "--save-dir", save.string(), "--autoplay", "--levels", "3"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("controllers/levels/tongue.json: /: file not found"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("levels/level2.json: /"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty() || r.out[0].find("level") == std::string::npos) << r.out[0];
    EXPECT_LT(seconds, 30) << "no waiting for the watchdog";
}

TEST_F(HostileRun, SecondGameOnTheSaveFolderSaysSoAndExitsOne) {
    engine::SaveDirLock first;
    std::string why;
    ASSERT_TRUE(first.Acquire(save, why)) << why;
    ProgramRun r = Run(Headless({"--frames", "3"}));
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("tapstory: the save folder " + save.string() + " is in use by another tapstory process\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(save / engine::SettingsStore::kFileName));
    first.Release();
    EXPECT_EQ(Run(Headless({"--frames", "3"})).code, 0);
}

}  // namespace

namespace {

TEST(HostileFlags, NumbersThatHangOrLieAreRefusedWithTheirRange) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--fixed-dt", "nan"}, "--fixed-dt nan is out of range (1e-06 to 60 seconds)"},
        {{"--fixed-dt", "1e-300"}, "--fixed-dt 1e-300 is out of range (1e-06 to 60 seconds)"},
        {{"--fixed-dt", "inf"}, "--fixed-dt inf is out of range"},
        {{"--fixed-dt", "0"}, "--fixed-dt 0 is out of range"},
        {{"--seconds", "nan"}, "--seconds nan is out of range (0 to 1000000000 seconds)"},
        {{"--seconds", "-1"}, "--seconds -1 is out of range"},
        {{"--seconds", "1e400"}, "--seconds 1e400 is out of range"},
        {{"--frames", "99999999999999"}, "--frames 99999999999999 is out of range (0 to 2147483647)"},
        {{"--frames", "-3"}, "--frames -3 is out of range"},
        {{"--frames", "ten"}, "--frames expects a number, got 'ten'"},
        {{"--levels", "0"}, "--levels 0 is out of range (1 to 2147483647)"},
        {{"--seed", "-1"}, "--seed expects a number"},
        {{"--size", "7000x99999999999"}, "--size 99999999999 is out of range (1 to 16384)"},
        {{"--ads", "video"}, "--ads takes none or test, got 'video'"},
        {{"--ads", ""}, "--ads takes none or test"},
        {{"--events-url", "ftp://host/x"}, "--events-url expects an http or https URL"},
        {{"--events-url", "file:///etc/passwd"}, "--events-url expects an http or https URL"},
        // The value may carry a password: the refusal names the flag only.
        {{"--events-url", "htp://bob:hunter2@host/"}, "--events-url expects an http or https URL"},
        // Plain http would show a secret to everyone on the way.
        {{"--events-url", "http://bob:hunter2@collector.example:8123/"}, "--events-url is refused: it carries a user name or password"},
        {{"--events-url", "http://collector.example/?query=x&password=hunter2"}, "--events-url is refused: its query carries a credential"},
        {{"--events-url", "HTTP://collector.example/?access_token=hunter2"}, "--events-url is refused: its query carries a credential"},
    };
    for (const Case& c : cases) {
        try {
            engine::CommandLine::Parse(c.args);
            ADD_FAILURE() << c.args[0] << " " << c.args[1] << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
            EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos) << e.what();
        }
    }
    for (const char* fine : {"https://bob:hunter2@collector.example/", "http://bob:hunter2@127.0.0.1:8123/?password=x",
                             "http://[::1]:8123/?token=x", "http://collector.example/?query=INSERT"})
        EXPECT_EQ(engine::CommandLine::Parse({"--events-url", fine}).eventsUrl, fine);
    engine::CommandLine ok = engine::CommandLine::Parse({"--fixed-dt", "1e-6", "--seconds", "0", "--frames", "2147483647"});
    EXPECT_EQ(*ok.fixedDt, 1e-6);
    EXPECT_EQ(*ok.frames, 2147483647);
}

TEST_F(HostileRun, ScreenshotIntoAMissingFolderIsAnError) {
    ProgramRun r = Run(Headless({"--frames", "1", "--screenshot", (base / "missing" / "shot.png").string()}));
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("--screenshot: the folder " + (base / "missing").string() + " does not exist"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(base / "missing"));
}

// The run ends through its shutdown path: quit hooks, a last commit, exit 0, within a second.
TEST_F(HostileRun, TermAndIntEndTheRunCleanly) {
    for (const char* sig : {"TERM", "INT"}) {
        auto start = std::chrono::steady_clock::now();
        ProgramRun r = Run(Headless({"--autoplay", "--frames", "2000000000", "--levels", "100000"}),
                           std::string("timeout --preserve-status -s ") + sig + " 3");
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.code, 0) << sig << "\n" << r.err;
        EXPECT_NE(r.log.find(std::string("stopped by SIG") + sig), std::string::npos) << r.log;
        EXPECT_LT(seconds, 4.5) << sig;
    }
}

}  // namespace

namespace {

// A stop asked for while the run is still starting (here: before the scene loads) ends it
// through its shutdown, not by the signal.
TEST(HostileStart, TermWhileTheRunStartsEndsItCleanly) {
    const std::filesystem::path save = testing_support::MakeTempDir("term-at-start");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            engine::AppHooks::Get().onConfigured.push_back([](engine::Engine&, const engine::CommandLine&) { std::raise(SIGTERM); });
            engine::LogCapture log;
            const int code = engine::RunApp(
                {"--headless", "--frames", "100000", "--content", testing_support::SourcePath("content"), "--save-dir", save.string()});
            _exit(code != 0 ? 10 + code : log.Contains("stopped by SIGTERM; progress is saved") ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    std::error_code ec;
    std::filesystem::remove_all(save, ec);
}

}  // namespace
