/*
 * Sends events through named sinks and reads the resulting file back as JSON, one object per line.
 * The output file and the clock are set through static functions and shared by all sinks, so the
 * fixture resets them, along with the save directory, around each test. The tests cover the line
 * format, appending, text that is not UTF-8, a file that cannot be opened, and time formatting.
 */
#include "engine/platform/EventSink.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/SaveDir.h"
#include "engine/platform/ScratchDir.h"

namespace engine {
namespace {

using namespace std::chrono;

// A line that is not valid JSON makes parse throw, which fails the test. The ordered type keeps
// the keys as written, so dump can show their order.
std::vector<nlohmann::ordered_json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::ordered_json> out;
    std::istringstream in(test::ReadFile(file));
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::ordered_json::parse(line));
    return out;
}

class EventSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventSink::Reset();
        SaveDir::Reset();
    }
    void TearDown() override {
        EventSink::Reset();
        SaveDir::Reset();
    }
    // Destroyed after TearDown, so the sink has been reset before the folder goes away.
    test::ScratchDir tmp_;
};

TEST_F(EventSinkTest, AppendsOneObjectPerLineInTheSaveDirectory) {
    SaveDir::Set(tmp_.path());
    EventSink::SetClock([] { return system_clock::time_point(milliseconds(1797984388123)); });
    EventSink analytics("analytics"), social("social");
    analytics.Send("progression", "level1", "start");
    social.Send("app_event", "Started level 1");

    auto lines = ReadLines(tmp_ / EventSink::kFileName);
    ASSERT_EQ(lines.size(), 2u);
    // Compares the whole text, so the order of the keys counts as well as their values.
    EXPECT_EQ(lines[0].dump(),
              R"({"sink":"analytics","kind":"progression","name":"level1","status":"start","time":"2026-12-23T00:06:28.123Z"})");
    EXPECT_EQ(lines[1]["sink"], "social");
    EXPECT_EQ(lines[1]["name"], "Started level 1");
    EXPECT_EQ(lines[1]["status"], "");

    // A later run appends.
    EventSink::Reset();
    SaveDir::Set(tmp_.path());
    // The sink object made before the reset still works, and its line lands after the first two: 2
    // + 1 = 3.
    analytics.Send("progression", "level1", "complete");
    EXPECT_EQ(ReadLines(tmp_ / EventSink::kFileName).size(), 3u);
}

TEST_F(EventSinkTest, TextThatIsNotUtf8StillMakesAValidLine) {
    EventSink::OpenFile(tmp_ / "e.jsonl");
    // The bytes FF and FE never occur in UTF-8, and the JSON library's default dump throws on such
    // text. The event must still come out as one line that parses.
    EventSink("social").Send("app_event", "bad \xff\xfe name");
    auto lines = ReadLines(tmp_ / "e.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["kind"], "app_event");
}

TEST_F(EventSinkTest, FileThatCannotBeOpenedIsLoggedOnce) {
    LogCapture log;
    // A plain file cannot contain a folder, so this path can never be opened.
    EventSink::OpenFile(tmp_.PlainFile() / "sub" / "events.jsonl");
    EventSink sink("analytics");
    sink.Send("progression", "level1", "start");
    sink.Send("progression", "level1", "fail");
    EXPECT_EQ(log.Count("events:"), 1) << log.Dump();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "events are not recorded")) << log.Dump();
}

TEST(EventSinkTimeTest, IsoUtcWithMilliseconds) {
    struct {
        int64_t ms;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {1797984388123, "2026-12-23T00:06:28.123Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {951782400000, "2000-02-29T00:00:00.000Z"},
    };
    // At -1 ms the seconds must round down, not towards zero: second -1 plus 999 ms gives
    // 23:59:59.999 of the day before. 2000 is a leap year because it divides by 400.
    for (auto& c : cases) EXPECT_EQ(EventSink::FormatTime(system_clock::time_point(milliseconds(c.ms))), c.text) << c.ms;
}

}  // namespace
}  // namespace engine
