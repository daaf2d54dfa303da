// The log's file: every line of a run in log.txt, whatever the console shows; each run starts
// a fresh file and the last three runs are kept. The console shows lines from its level up.
#include "engine/platform/log/LogFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/ScratchDir.h"

namespace {

using engine::Log;
using engine::LogFile;
using engine::LogLevel;
using engine::test::ReadFile;

// Shown is a free function with no fixture to write to, so the lines go into a global that SetUp
// has to empty for each test.
std::vector<std::string> g_shown;
// Stores a copy, as a string_view does not keep its text alive.
void Shown(LogLevel, std::string_view text) { g_shown.emplace_back(text); }

// The console's output, level and switch for one test; put back after it.
class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_shown.clear();
        Log::SetOutput(&Shown);
        Log::SetConsole(true);
    }
    void TearDown() override {
        // Runs even when an ASSERT ended the test early, and before the scratch folder, a member,
        // is destroyed.
        LogFile::Close();
        Log::SetConsoleLevel(LogLevel::Info);
        Log::SetConsole(false);
        Log::SetOutput(before_);
    }
    engine::test::ScratchDir dir;

private:
    // Initialised when the fixture is constructed, before SetUp replaces the output, so it holds
    // the one to put back.
    Log::Output before_ = Log::CurrentOutput();
};

TEST_F(LogFileTest, TheFileKeepsEveryLineAndTheConsoleOnlyWarningsAndErrorsAtWarningLevel) {
    std::string why;
    ASSERT_TRUE(LogFile::Open(dir.path(), why)) << why;
    Log::SetConsoleLevel(LogLevel::Warning);
    Log::Debug("a pulse");
    Log::Info("<color=#FF7F00>CutMinigame Completed</color>");
    Log::Warning("audio: no device");
    Log::Error("a broken file");
    LogFile::Close();
    // Reaches neither place: the file is closed, and Info lies below the console's Warning level.
    Log::Info("after the close");

    EXPECT_EQ(g_shown, (std::vector<std::string>{"audio: no device", "a broken file"}));
    const std::string text = ReadFile(LogFile::PathOf(dir.path(), 0));
    // The file puts the level before each text, while the console output above received the bare
    // text.
    for (const char* want : {"debug: a pulse\n", "info: CutMinigame Completed\n", "warning: audio: no device\n", "error: a broken file\n"})
        EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
    EXPECT_EQ(text.find("<color"), std::string::npos) << "colour tags are stripped";
    EXPECT_EQ(text.find("after the close"), std::string::npos);

    Log::SetConsoleLevel(LogLevel::Debug);
    Log::Debug("verbose");
    EXPECT_EQ(g_shown.back(), "verbose");
}

TEST_F(LogFileTest, EachRunStartsAFreshFileAndTheLastThreeRunsAreKept) {
    for (int run = 1; run <= 5; ++run) {
        std::string why;
        ASSERT_TRUE(LogFile::Open(dir.path(), why)) << why;
        Log::Info("run " + std::to_string(run));
        LogFile::Close();
    }
    // After five runs age 0 holds run 5, age 1 run 4 and age 2 run 3. The second check makes sure
    // that the run before was not left in the same file.
    for (int age = 0; age < 3; ++age) {
        const std::string text = ReadFile(LogFile::PathOf(dir.path(), age));
        EXPECT_NE(text.find("run " + std::to_string(5 - age) + "\n"), std::string::npos) << age << ": " << text;
        EXPECT_EQ(text.find("run " + std::to_string(4 - age) + "\n"), std::string::npos) << age << ": " << text;
    }
    EXPECT_FALSE(std::filesystem::exists(LogFile::PathOf(dir.path(), 3)));
    // Counts all entries of the folder, so a rotated file under an unexpected name would be
    // noticed too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

TEST_F(LogFileTest, AFolderThatCannotBeWrittenIsAReasonNotACrash) {
    std::string why;
    // A plain file in place of the folder fails for root as well, whom permissions would not stop.
    EXPECT_FALSE(LogFile::Open(dir.PlainFile(), why));
    EXPECT_NE(why.find("log.txt"), std::string::npos) << why;
    EXPECT_FALSE(LogFile::IsOpen());
    Log::Warning("still logs");
    EXPECT_EQ(g_shown.back(), "still logs");
}

}  // namespace
