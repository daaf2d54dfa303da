// The event log on disk: one line per event written at the end of the frame, ids that go on
// across starts, a torn last line cut off at the next start, the cap, and the sent mark.
#include "engine/platform/events/EventLog.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/events/EventSink.h"
#include "engine/platform/Mounts.h"
#include "engine/platform/ScratchDir.h"

namespace engine {
namespace {

using namespace std::chrono;
using Json = nlohmann::json;

std::vector<Json> ReadLines(const std::filesystem::path& file) {
    std::vector<Json> out;
    std::istringstream in(test::ReadFile(file));
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
}

class EventLogTest : public ::testing::Test {
protected:
    void SetUp() override { EventLog::Reset(); }
    void TearDown() override { EventLog::Reset(); }
    std::filesystem::path File() const { return tmp_ / EventLog::kFileName; }
    test::ScratchDir tmp_;
    LogCapture log_;
};

TEST_F(EventLogTest, LinesOfAFrameAreWrittenAtItsEnd) {
    ASSERT_TRUE(EventLog::Open(tmp_.path()));
    EventLog::SetClock([] { return system_clock::time_point(milliseconds(1797984388123)); });
    EventSink analytics("analytics"), social("social");
    analytics.Send("progression", "level1", "start");
    social.Send("app_event", "Started level 1");
    EXPECT_EQ(test::ReadFile(File()), "") << "nothing is written inside the frame";
    EventLog::Flush();
    auto lines = ReadLines(File());
    ASSERT_EQ(lines.size(), 2u);
    const std::string install = EventLog::InstallId(), run = EventLog::RunId();
    EXPECT_EQ(install.size(), 16u);
    EXPECT_EQ(lines[0].dump(), Json::parse(R"({"id":")" + install + R"(-1","seq":1,"run":")" + run +
                                           R"(","time":"2026-12-23T00:06:28.123Z","sink":"analytics","kind":"progression","name":"level1","status":"start"})")
                                   .dump());
    EXPECT_EQ(lines[1]["id"], install + "-2");
    EXPECT_EQ(lines[1]["status"], "");
    EXPECT_EQ(lines[1]["name"], "Started level 1");
}

TEST_F(EventLogTest, ANewStartGoesOnWithTheSameInstallAndANewRun) {
    EventSink sink("social");
    ASSERT_TRUE(EventLog::Open(tmp_.path()));
    sink.Send("app_event", "a");
    sink.Send("app_event", "b");
    EventLog::Flush();
    sink.Send("app_event", "never written");  // the process dies before this frame ends
    const std::string install = EventLog::InstallId(), run = EventLog::RunId();
    EventLog::Reset();

    ASSERT_TRUE(EventLog::Open(tmp_.path()));
    EXPECT_EQ(EventLog::InstallId(), install);
    EXPECT_NE(EventLog::RunId(), run);
    sink.Send("app_event", "c");
    EventLog::Flush();
    auto lines = ReadLines(File());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2]["id"], install + "-3");
    EXPECT_EQ(lines[2]["run"], EventLog::RunId());

    // Without its state file the install id is taken from the lines, so ids stay unique.
    EventLog::Reset();
    std::filesystem::remove(tmp_ / EventLog::kStateFileName);
    ASSERT_TRUE(EventLog::Open(tmp_.path()));
    EXPECT_EQ(EventLog::InstallId(), install);
    EXPECT_EQ(EventLog::LastSeq(), 3u);
}

TEST_F(EventLogTest, ATornLastLineAndBrokenLinesAreSkippedWithAWarning) {
    ASSERT_TRUE(EventLog::Open(tmp_.path()));
    EventSink sink("analytics");
    for (int i = 0; i < 3; ++i) sink.Send("progression", "level" + std::to_string(i + 1), "start");
    EventLog::Flush();
    EventLog::Reset();
    std::string text = test::ReadFile(File());
    const size_t second = text.find('\n') + 1;
    // A line that is not an event in the middle, and the last line cut short.
    text = text.substr(0, second) + "garbage\n" + text.substr(second, text.size() - second - 20);
    std::ofstream(File(), std::ios::binary | std::ios::trunc) << text;

    ASSERT_TRUE(EventLog::Open(tmp_.path()));
    EXPECT_TRUE(EventLog::LastOpen().tornLine);
    EXPECT_EQ(EventLog::LastOpen().badLines, 1u);
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, "was cut short"));
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, "1 line of"));
    EXPECT_EQ(EventLog::LastSeq(), 2u);
    sink.Send("progression", "level9", "start");
    EventLog::Flush();
    auto lines = ReadLines(File());  // every line parses: the torn one is gone
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2]["seq"], 3);
    EXPECT_EQ(lines[2]["name"], "level9");
}

TEST_F(EventLogTest, TheFileKeepsTheNewestEventsUpToTheCap) {
    {
        std::ofstream out(File());
        for (size_t i = 1; i <= EventLog::kMaxEvents + 25; ++i)
            out << R"({"id":"00000000000000aa-)" << i << R"(","seq":)" << i << R"(,"sink":"s","kind":"k","name":"n","status":""})" << '\n';
    }
    ASSERT_TRUE(EventLog::Open(tmp_.path()));
    EXPECT_EQ(EventLog::LastOpen().dropped, 25u);
    EXPECT_EQ(EventLog::LastOpen().backlog, EventLog::kMaxEvents);
    EXPECT_EQ(log_.Count("the oldest 25 not yet sent were dropped"), 1);
    auto lines = ReadLines(File());
    ASSERT_EQ(lines.size(), EventLog::kMaxEvents);
    EXPECT_EQ(lines.front()["seq"], 26);
    EXPECT_EQ(EventLog::InstallId(), "00000000000000aa");
}

// A long run: once past the cap the oldest lines go, down to a tenth under it, those the
// collector has first; lines not yet sent only when the file would stay over the cap.
TEST_F(EventLogTest, DuringARunTheFileStaysWithinItsCapDroppingSentEventsFirst) {
    EventSink sink("analytics");
    ASSERT_TRUE(EventLog::Open(tmp_.path()));
    for (int i = 1; i <= 6; ++i) sink.Send("k", "earlier");
    EventLog::Flush();
    const std::string install = EventLog::InstallId();
    EventLog::Reset();
    std::ofstream(tmp_ / EventLog::kStateFileName, std::ios::trunc) << R"({"install":")" << install << R"(","sent":6})" << '\n';

    EventLog::SetCap(10, 1 << 20);
    ASSERT_TRUE(EventLog::Open(tmp_.path()));
    std::vector<int> oldest;  // the first seq in the file after each frame of two events
    for (int frame = 0; frame < 12; ++frame) {
        sink.Send("k", "a");
        sink.Send("k", "b");
        EventLog::Flush();
        auto lines = ReadLines(File());
        ASSERT_LE(lines.size(), 10u) << "frame " << frame;
        for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i]["seq"], lines.front()["seq"].get<int>() + int(i));
        ASSERT_EQ(lines.back()["seq"], EventLog::LastSeq());
        oldest.push_back(lines.front()["seq"]);
        if (frame == 4) {
            EXPECT_EQ(log_.Count("not yet sent"), 0) << "only sent events have gone so far";
        }
    }
    EXPECT_EQ(std::vector<int>(oldest.begin(), oldest.begin() + 7), (std::vector<int>{1, 1, 4, 6, 7, 10, 12}));
    EXPECT_EQ(log_.Count("with events not yet sent; the oldest 3 of them were dropped"), 1) << log_.Dump();
    EXPECT_EQ(log_.Count("not yet sent"), 1);

    // The next start finds the same install, the mark and the sequence going on.
    EventLog::Reset();
    ASSERT_TRUE(EventLog::Open(tmp_.path()));
    EXPECT_EQ(EventLog::LastSeq(), 30u);
    EXPECT_EQ(EventLog::LastOpen().backlog, ReadLines(File()).size());
    sink.Send("k", "next");
    EventLog::Flush();
    EXPECT_EQ(ReadLines(File()).back()["id"], install + "-31");
}

TEST_F(EventLogTest, TheCapInBytesHoldsDuringARun) {
    EventLog::SetCap(1000, 2000);
    ASSERT_TRUE(EventLog::Open(tmp_.path()));
    EventSink sink("analytics");
    for (int frame = 1; frame <= 60; ++frame) {
        sink.Send("progression", std::string(100, 'x'), std::to_string(frame));
        EventLog::Flush();
        ASSERT_LE(test::ReadFile(File()).size(), 2000u) << "frame " << frame;
    }
    EXPECT_EQ(ReadLines(File()).back()["status"], "60");
}

// Lines added by hand during a run are not in the log's own account: the cap reads the file again.
TEST_F(EventLogTest, AFileChangedDuringARunIsReadAgainWhenItPassesTheCap) {
    EventLog::SetCap(10, 1 << 20);
    ASSERT_TRUE(EventLog::Open(tmp_.path()));
    EventSink sink("analytics");
    for (int frame = 1; frame <= 8; ++frame) {
        for (int i = 0; i < 3; ++i) sink.Send("k", "n");
        EventLog::Flush();
        if (frame == 2) std::ofstream(File(), std::ios::app) << "not an event\n";
    }
    auto lines = ReadLines(File());  // every line parses: the hand-made one is gone
    ASSERT_LE(lines.size(), 10u);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i]["seq"], 24 - lines.size() + 1 + i);
}

TEST_F(EventLogTest, TextThatIsNotUtf8StillMakesAValidLine) {
    ASSERT_TRUE(EventLog::Open(tmp_.path()));
    EventSink("social").Send("app_event", "bad \xff\xfe name \"quoted\"\n\xc3\xa9");
    EventLog::Flush();
    auto lines = ReadLines(File());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "bad \xEF\xBF\xBD\xEF\xBF\xBD name \"quoted\"\n\xc3\xa9");
}

TEST_F(EventLogTest, AFolderThatCannotBeUsedIsLoggedAndTheGameRunsOn) {
    EXPECT_FALSE(EventLog::Open(tmp_.PlainFile() / "sub"));
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "events are not recorded"));
    EventLog::Capture capture;
    EventSink("analytics").Send("progression", "level1", "start");
    EventLog::Flush();
    EXPECT_EQ(capture.Summary(), std::vector<std::string>{"analytics progression level1 start"});
}

// A disk that fills up and gets room again: nothing is lost in between and no line is cut.
TEST_F(EventLogTest, AWriteThatFailsIsTriedAgainAtTheNextFlush) {
    test::Mount mount;
    std::string why;
    if (!mount.Tmpfs(tmp_ / "disk", 64 << 10, why)) GTEST_SKIP() << why;
    const auto dir = tmp_ / "disk" / "save";
    ASSERT_TRUE(EventLog::Open(dir));
    EventSink sink("analytics");
    sink.Send("progression", "level1", "start");
    EventLog::Flush();
    test::FillUp(tmp_ / "disk" / "filler");
    for (int frame = 2; frame <= 4; ++frame) {
        sink.Send("progression", "level" + std::to_string(frame), "start");
        sink.Send("progression", "level" + std::to_string(frame), std::string(3000, 'x'));
        EventLog::Flush();
    }
    EXPECT_EQ(log_.Count("cannot write"), 1) << log_.Dump();
    std::filesystem::remove(tmp_ / "disk" / "filler");
    sink.Send("progression", "level5", "start");
    EventLog::Flush();
    EXPECT_TRUE(log_.Contains("works again")) << log_.Dump();
    auto lines = ReadLines(dir / EventLog::kFileName);  // every line parses
    ASSERT_EQ(lines.size(), 8u);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i]["seq"], i + 1);
}

// The lines of a frame share the second's text: it must follow the clock within a frame too.
TEST_F(EventLogTest, EachLineCarriesItsOwnMillisecondAndSecond) {
    ASSERT_TRUE(EventLog::Open(tmp_.path()));
    const long long ms[] = {1797984388123, 1797984388999, 1797984389005, -1, 0, 0};
    size_t next = 0;
    EventLog::SetClock([&] { return system_clock::time_point(milliseconds(ms[next++])); });
    EventSink sink("analytics");
    for (size_t i = 0; i < std::size(ms); ++i) sink.Send("k", "n");
    EventLog::Flush();
    auto lines = ReadLines(File());
    ASSERT_EQ(lines.size(), std::size(ms));
    const char* want[] = {"2026-12-23T00:06:28.123Z", "2026-12-23T00:06:28.999Z", "2026-12-23T00:06:29.005Z",
                          "1969-12-31T23:59:59.999Z", "1970-01-01T00:00:00.000Z", "1970-01-01T00:00:00.000Z"};
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i]["time"], want[i]) << i;
}

TEST(EventLogTimeTest, IsoUtcWithMilliseconds) {
    struct Case {
        long long ms;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {1797984388123, "2026-12-23T00:06:28.123Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {951782400000, "2000-02-29T00:00:00.000Z"},
    };
    for (auto& c : cases) EXPECT_EQ(EventLog::FormatTime(system_clock::time_point(milliseconds(c.ms))), c.text) << c.ms;
}

}  // namespace
}  // namespace engine
