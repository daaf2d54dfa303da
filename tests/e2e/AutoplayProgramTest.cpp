// The real program, run as a subprocess headless with the bot: what it prints, what it stores
// in prefs.sqlite3 and its exit code. Each case runs on two contents: the fixture game (the
// panel scene and mini-game levels of tests/fixtures, written out as a content folder) and the
// shipped content/ of the repository. One more case plays a level in a window.
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/autoplay/AutoplayGame.h"
#include "support/ProgramRun.h"
#include "support/StoredValue.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

using testing_support::ProgramRun;
using testing_support::RunProgram;

using testing_support::Stored;

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

enum class Content { Fixture, Shipped };

class AutoplayProgram : public testing::TestWithParam<Content> {
protected:
    void SetUp() override {
        base = testing_support::MakeTempDir(std::string("e2e-autoplay-") + (GetParam() == Content::Fixture ? "fixture" : "shipped"));
        save = base / "save";
        if (GetParam() == Content::Shipped) {
            content = fs::path(TAPSTORY_SOURCE_DIR) / "content";
            ASSERT_TRUE(fs::exists(content / "levels" / "level1.json")) << "content/ has no level templates";
        } else {
            // The fixture game as a content folder: the mini-game assets, the game scene, a project.
            content = base / "content";
            fs::copy(autoplay_fixture::ContentRoot(TAPSTORY_SOURCE_DIR), content, fs::copy_options::recursive);
            fs::create_directories(content / "scenes");
            std::ofstream(content / "scenes" / "main.json") << autoplay_fixture::GameScene(TAPSTORY_SOURCE_DIR).dump(1);
            std::ofstream(content / "project.json") << R"({"scenes":["scenes/main.json"]})";
        }
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    ProgramRun Autoplay(const std::vector<std::string>& extra, const fs::path& contentDir = {}) {
        std::vector<std::string> args{"--headless", "--content",   (contentDir.empty() ? content : contentDir).string(),
                                      "--save-dir", save.string(), "--autoplay"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunProgram(args, base / ("err" + std::to_string(++runs) + ".txt"));
    }

    fs::path base, save, content;
    int runs = 0;
};

// Three levels answered right, buying nothing: 200 to start plus 600, 660 and 720, stored with
// level number 3; the next run goes on at level 4, whose reward panel reads "LEVEL 4".
TEST_P(AutoplayProgram, ThreeLevelsArePaidAndStoredAndTheNextRunGoesOnAtLevelFour) {
    ProgramRun r = Autoplay({"--levels", "3", "--answer", "right", "--levels-only"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, (Lines{"level 1: happy, balance 800", "level 2: happy, balance 1460", "level 3: happy, balance 2180"})) << r.err;
    EXPECT_EQ(Stored(save, "money"), "2180");
    EXPECT_EQ(Stored(save, "currentLevel"), "3");
    EXPECT_EQ(Count(r.log, "Happy End"), 3) << "the log file keeps the info lines";
    EXPECT_EQ(Count(r.err, "Happy End"), 0) << "the terminal keeps to warnings and errors: " << r.err;

    // The bot's debug switch makes it name the reward panel title it read before tapping.
    ProgramRun next = Autoplay({"--levels", "1", "--answer", "right", "--debug", "AutoPlayer"});
    ASSERT_EQ(next.code, 0) << next.err;
    ASSERT_EQ(next.out.size(), 1u) << next.err;
    EXPECT_EQ(next.out[0].rfind("level 4: happy, balance ", 0), 0u) << next.out[0];
    EXPECT_NE(next.log.find("reward panel \"LEVEL 4\""), std::string::npos) << next.log;
    EXPECT_EQ(Stored(save, "currentLevel"), "4");
}

// Wrong answers: the lose panel, nothing paid, the same level again after each restart; a later
// right answer is paid level 1's reward.
TEST_P(AutoplayProgram, WrongAnswerLosesAndRestartRebuildsTheSameLevel) {
    ProgramRun r = Autoplay({"--levels", "2", "--answer", "wrong"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, (Lines{"level 1: sad, balance 200", "level 1: sad, balance 200"})) << r.err;
    EXPECT_EQ(Count(r.log, "Sad End"), 2);
    EXPECT_FALSE(r.log.find("Happy End") != std::string::npos);
    EXPECT_EQ(Stored(save, "money").value_or("200"), "200");
    EXPECT_EQ(Stored(save, "currentLevel").value_or("0"), "0");

    ProgramRun right = Autoplay({"--levels", "1", "--answer", "right"});
    ASSERT_EQ(right.code, 0) << right.err;
    EXPECT_EQ(right.out, (Lines{"level 1: happy, balance 800"}));
}

// Without --save-dir the bot plays on a fresh folder of its own and says so first; the player's
// save (the default folder under XDG_DATA_HOME) is left as it was, byte for byte.
TEST_P(AutoplayProgram, WithoutSaveDirTheBotNeverTouchesThePlayersSave) {
    const fs::path xdg = base / "xdg", tmp = base / "tmp", players = xdg / "tapstory";
    fs::create_directories(tmp);
    save = players;  // the player's own progress: one level played
    ASSERT_EQ(Autoplay({"--levels", "1"}).code, 0);
    auto bytes = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = bytes(players / "prefs.sqlite3");
    ASSERT_FALSE(before.empty());

    ProgramRun r = RunProgram({"--headless", "--content", content.string(), "--autoplay", "--levels", "1"}, base / "err-nosave.txt",
                              testing_support::WithEnv({"XDG_DATA_HOME=" + xdg.string(), "HOME=" + (base / "home").string(),
                                                        "TMPDIR=" + tmp.string()}));
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.out.size(), 2u) << r.err;
    const std::string prefix = "autoplay: playing on a fresh save in " + (tmp / "tapstory-autoplay-").string();
    EXPECT_EQ(r.out[0].rfind(prefix, 0), 0u) << r.out[0];
    EXPECT_EQ(r.out[1], "level 1: happy, balance 800") << "a fresh save starts at level 1";
    const std::string used = r.out[0].substr(std::string("autoplay: playing on a fresh save in ").size(),
                                             r.out[0].find(" (") - std::string("autoplay: playing on a fresh save in ").size());
    EXPECT_EQ(Stored(used, "currentLevel"), "1");
    EXPECT_EQ(bytes(players / "prefs.sqlite3"), before);
    EXPECT_EQ(Stored(players, "currentLevel"), "1");
}

// A run that cannot go on (the tap-to-start button made non-interactable) ends by the watchdog
// after 60 s of game time: exit code 1 and one line that says what the bot waited for.
TEST_P(AutoplayProgram, StalledRunEndsWithExitCodeOne) {
    fs::path stuck = base / "stuck";
    fs::copy(content, stuck, fs::copy_options::recursive);
    // The button may sit in the scene file or in a panel template: look through every file.
    int edited = 0;
    std::function<void(engine::Json&)> walk = [&](engine::Json& n) {
        // An instance of a button template takes the change as an override of its Button.
        if (n.is_object() && n.value("name", std::string()) == "TapToPlayButton" && n.contains("instance")) {
            n["overrides"].push_back({{"path", ""}, {"script", "Button"}, {"field", "interactable"}, {"value", false}});
            ++edited;
            return;
        }
        if (n.is_object() && n.value("name", std::string()) == "TapToPlayButton" && n.contains("scripts"))
            for (auto& s : n["scripts"])
                if (s.value("type", std::string()) == "Button") {
                    s["fields"]["interactable"] = false;
                    ++edited;
                }
        if (n.is_structured())
            for (auto& c : n) walk(c);
    };
    for (auto& f : fs::recursive_directory_iterator(stuck)) {
        if (f.path().extension() != ".json") continue;
        engine::Json j;
        {
            std::ifstream in(f.path());
            j = engine::Json::parse(in, nullptr, false);
        }
        if (j.is_discarded()) continue;
        const int before = edited;
        walk(j);
        if (edited != before) std::ofstream(f.path()) << j.dump(1);
    }
    ASSERT_EQ(edited, 1);

    ProgramRun r = Autoplay({"--levels", "1"}, stuck);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(Count(r.err, "no progress for 60 s of game time"), 1) << r.err;
    EXPECT_NE(r.err.find("tap-to-start"), std::string::npos) << r.err;
}

// The same bot in a window (on the display we run under, else a virtual X server): a level of
// the shipped content played through the window's input path. Fixed frames keep it short.
TEST(AutoplayWindow, PlaysALevelInAWindow) {
    const char* display = std::getenv("DISPLAY");
    const bool haveDisplay = display && *display;
    if (!haveDisplay && !fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "no display and no xvfb-run";
    fs::path base = testing_support::MakeTempDir("e2e-autoplay-window");
    std::string cmd = haveDisplay ? "" : "xvfb-run -a -s '-screen 0 800x1000x24' ";
    // The sanitizer's leak check cannot run beside the GL driver's threads at exit.
    cmd += "env ASAN_OPTIONS=detect_leaks=0 " + testing_support::ShellQuoted(TAPSTORY_BINARY) + " --content " +
           testing_support::ShellQuoted(std::string(TAPSTORY_SOURCE_DIR) + "/content") + " --save-dir " + testing_support::ShellQuoted((base / "save").string()) +
           " --autoplay --levels 1 --answer right --fixed-dt 0.0166667 2>" + testing_support::ShellQuoted((base / "err.txt").string());
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int status = pclose(p);
    std::ifstream e(base / "err.txt");
    std::string err((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
    EXPECT_EQ(out, "level 1: happy, balance 800\n") << err;
    if (err.find("running headless") != std::string::npos) GTEST_SKIP() << "no window could be opened: " << err;
    EXPECT_EQ(Stored(base / "save", "currentLevel"), "1");
    std::error_code ec;
    fs::remove_all(base, ec);
}

// Without --levels-only the bot shops after each reward but the last: through the side button
// and the panel's buttons it buys the cheapest affordable upgrade (ties in button order) and
// closes the panel. Balances: 800 (buy Net 100), 1360 (Speed 100), 1980 (Earning 100), 2660
// (Net 220), 3280. The next run reads the bought levels back: every caption one above them,
// every look affordable at 4180.
TEST(AutoplayShopping, TheBotBuysTheCheapestUpgradeAfterEachRewardThroughThePanel) {
    fs::path base = testing_support::MakeTempDir("e2e-autoplay-shopping"), save = base / "save";
    const std::string content = std::string(TAPSTORY_SOURCE_DIR) + "/content";
    auto run = [&](const std::string& levels, const std::string& err) {
        return RunProgram({"--headless", "--content", content, "--save-dir", save.string(), "--autoplay", "--levels", levels, "--answer",
                           "right", "--debug", "AutoPlayer"},
                          base / err);
    };
    ProgramRun r = run("5", "err1.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, (Lines{"level 1: happy, balance 800", "level 2: happy, balance 1360", "level 3: happy, balance 1980",
                            "level 4: happy, balance 2660", "level 5: happy, balance 3280"}))
        << r.err;
    EXPECT_EQ(Count(r.log, "tap open upgrades"), 4) << r.log;
    EXPECT_EQ(Count(r.log, "tap close upgrades"), 4);
    EXPECT_EQ(Count(r.log, "tap buy Net for 100"), 1);
    EXPECT_EQ(Count(r.log, "tap buy Speed for 100"), 1);
    EXPECT_EQ(Count(r.log, "tap buy Earning for 100"), 1);
    EXPECT_EQ(Count(r.log, "tap buy Net for 220"), 1);
    EXPECT_EQ(Stored(save, "money"), "3280");
    EXPECT_EQ(Stored(save, "netUpgradeLevel"), "2");
    EXPECT_EQ(Stored(save, "speedUpgradeLevel"), "1");
    EXPECT_EQ(Stored(save, "earningUpgradeLevel"), "1");

    ProgramRun next = run("2", "err2.txt");
    ASSERT_EQ(next.code, 0) << next.err;
    EXPECT_NE(next.log.find("upgrades panel: LEVEL 3 / LEVEL 2 / LEVEL 2, looks 0 0 0"), std::string::npos) << next.log;
    std::error_code ec;
    fs::remove_all(base, ec);
}

INSTANTIATE_TEST_SUITE_P(Contents, AutoplayProgram, testing::Values(Content::Fixture, Content::Shipped),
                         [](const testing::TestParamInfo<Content>& i) { return i.param == Content::Fixture ? "Fixture" : "Shipped"; });

}  // namespace
