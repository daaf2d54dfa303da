// The program's preview flags, run as a subprocess on the shipped content: --level on a
// temporary save, --screenshots at each change of state or panel, --scene by name or index.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

// The code is -1 when the shell did not exit normally, a value that none of the exit codes
// expected below can equal.
struct ProgramResult {
    int code = -1;
    std::string out, err;
};

// Both variables are set for the child alone, so that a default save folder lands under tmp and
// not in the user's home. The shell opens out.txt and err.txt inside tmp, which must already
// exist, and each call overwrites the last run's output. args reaches the shell as written, so
// callers quote their own paths.
ProgramResult Program(const std::string& args, const fs::path& tmp) {
    std::string cmd = "XDG_DATA_HOME='" + (tmp / "xdg").string() + "' HOME='" + (tmp / "home").string() + "' '" +
                      std::string(TAPSTORY_BINARY) + "' " + args + " >'" + (tmp / "out.txt").string() + "' 2>'" +
                      (tmp / "err.txt").string() + "'";
    ProgramResult r;
    int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A file that cannot be opened reads as an empty string, so the caller's check on its text
    // fails rather than this helper.
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    r.out = slurp(tmp / "out.txt");
    r.err = slurp(tmp / "err.txt");
    return r;
}

// level<L>-step<S>-frame<FFFFFF>-<what>.png
bool WellNamed(const std::string& n, const std::string& level) {
    // The cursor both lambdas move. For level 2, "level2-step1-frame000120-ending-x.png" takes it
    // to 11 after "-step", 12 after the step's digit, 18 after "-frame", 24 after the six digits
    // and 25 after the dash.
    size_t i = 0;
    auto lit = [&](const std::string& t) {
        if (n.compare(i, t.size(), t) != 0) return false;
        i += t.size();
        return true;
    };
    // Takes the whole run of digits, so with an exact 6 a seventh digit fails; 0 accepts one digit
    // or more.
    auto digits = [&](size_t exact) {
        size_t start = i;
        while (i < n.size() && std::isdigit(static_cast<unsigned char>(n[i]))) ++i;
        return i > start && (exact == 0 || i - start == exact);
    };
    if (!lit("level" + level + "-step") || !digits(0) || !lit("-frame") || !digits(6) || !lit("-")) return false;
    // Five characters are at least one for the name and four for ".png". Testing the length first
    // also keeps the subtraction from wrapping below zero.
    if (n.size() < i + 5 || n.substr(n.size() - 4) != ".png") return false;
    for (; i < n.size() - 4; ++i)
        if (!std::isalnum(static_cast<unsigned char>(n[i])) && n[i] != '+' && n[i] != '-') return false;
    return true;
}

class PreviewProgramTest : public ::testing::Test {
protected:
    void SetUp() override { tmp = testing_support::MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override { fs::remove_all(tmp); }
    std::string Content() const { return "--content '" + testing_support::SourcePath("content") + "'"; }
    fs::path tmp;
};

TEST_F(PreviewProgramTest, ALevelPlaysOnATemporarySaveWithAPictureAtEachChange) {
    const fs::path shots = tmp / "shots";
    ProgramResult r =
        Program("--headless --autoplay --levels 1 --level 2 --seed 3 --screenshots '" + shots.string() + "' " + Content(), tmp);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("level 2:"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(tmp / "xdg" / "tapstory")) << "the player's save folder was never touched";

    // The set is sorted, so names.begin() further down is the first by name; the ASSERT that it is
    // not empty keeps that dereference valid.
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(shots)) names.insert(e.path().filename().string());
    ASSERT_FALSE(names.empty()) << "no picture; stderr: " << r.err;
    bool minigame = false, tapToStart = false, ending = false, question = false;
    for (auto& n : names) {
        // The bot's line comes once the next level is built: its first picture may be there too.
        EXPECT_TRUE(WellNamed(n, "2") || WellNamed(n, "3")) << n;
        minigame |= n.find("minigame-") != std::string::npos;
        tapToStart |= n.find("panel-TapToStartPanel") != std::string::npos;
        ending |= n.find("ending-") != std::string::npos;
        question |= n.find("question-") != std::string::npos;
    }
    std::string all;
    for (auto& n : names) all += n + "\n";
    EXPECT_TRUE(minigame) << all;
    EXPECT_TRUE(tapToStart) << all;
    EXPECT_TRUE(ending) << all;
    EXPECT_TRUE(question) << all;
    EXPECT_GT(fs::file_size(shots / *names.begin()), 1000u);
}

TEST_F(PreviewProgramTest, BadLevelAndSceneNumbersAreExitTwoWithTheReason) {
    // The reason is a fragment searched for in stderr, so it can stop before a part that may
    // change, such as the upper limit after "(1 to".
    struct Case {
        const char* args;
        const char* reason;
    };
    const Case cases[] = {
        {"--level 40", "--level 40: the catalogue lists 6 levels"},
        {"--level 0", "--level 0 is out of range (1 to"},
        {"--scene 7", "--scene 7: the project has "},
        {"--scene Lobby", "--scene Lobby: no scene of that name (the project's scenes: Main"},
    };
    for (const Case& c : cases) {
        ProgramResult r = Program(std::string("--headless --frames 2 ") + c.args + " " + Content(), tmp);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.args << ": " << r.err;
    }
    // An index and a name in another case must be accepted too. The three runs share one save
    // folder, so the later ones start on whatever the first left there.
    for (const char* ok : {"--scene Main", "--scene 0", "--scene main"}) {
        ProgramResult r =
            Program(std::string("--headless --frames 2 --save-dir '") + (tmp / "save").string() + "' " + ok + " " + Content(), tmp);
        EXPECT_EQ(r.code, 0) << ok << ": " << r.err;
    }
}

}  // namespace
