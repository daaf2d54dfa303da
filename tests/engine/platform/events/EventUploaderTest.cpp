// The collector sender against a real HTTP server on 127.0.0.1: batches in order, at most one
// acceptance per event, back-off through failures with nothing lost, the cap, the quit, the
// durable mark, TLS verification, and a URL's secrets kept out of every message.
#include "engine/platform/events/EventUploader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <fstream>
#include <sstream>

#include "engine/platform/events/EventLog.h"
#include "engine/platform/events/EventSink.h"
#include "engine/platform/ScratchDir.h"
#include "support/EventCollector.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using testing_support::EventCollector;

std::vector<EventUploader::Line> MakeLines(uint64_t from, uint64_t to) {
    std::vector<EventUploader::Line> out;
    for (uint64_t i = from; i <= to; ++i) out.push_back({i, R"({"id":"i-)" + std::to_string(i) + R"(","seq":)" + std::to_string(i) + "}"});
    return out;
}

std::vector<std::string> Ids(uint64_t from, uint64_t to) {
    std::vector<std::string> out;
    for (uint64_t i = from; i <= to; ++i) out.push_back("i-" + std::to_string(i));
    return out;
}

EventUploader::Settings Quick() {
    EventUploader::Settings s;
    s.batchWait = 50ms;
    s.backoffMin = 5ms;
    s.backoffMax = 40ms;
    s.quitLimit = 2000ms;
    return s;
}

bool Eventually(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10s) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

TEST(EventUploaderTest, EveryEventArrivesOnceInOrderInBatchesOfAtMostOneHundred) {
    EventCollector collector;
    collector.Start();
    std::vector<uint64_t> marks;
    std::mutex m;
    EventUploader up(collector.Url(), Quick(), [&](uint64_t seq) {
        std::lock_guard lock(m);
        marks.push_back(seq);
    });
    up.Push(MakeLines(1, 120));
    up.Push(MakeLines(121, 250));
    ASSERT_TRUE(collector.WaitFor([](auto& l) { return l.size() >= 250; }));
    EXPECT_EQ(collector.AcceptedIds(), Ids(1, 250));
    for (auto& b : collector.Batches()) EXPECT_LE(b.lines.size(), 100u);
    EXPECT_EQ(collector.ContentTypes().front(), "application/x-ndjson");
    ASSERT_TRUE(Eventually([&] { return up.SentUpTo() == 250; }));
    std::lock_guard lock(m);
    EXPECT_TRUE(std::is_sorted(marks.begin(), marks.end()));
    EXPECT_EQ(marks.back(), 250u);
}

TEST(EventUploaderTest, APartBatchGoesOnceItsOldestHasWaitedEvenIfTheWorkerWasIdle) {
    EventCollector collector;
    collector.Start();
    EventUploader up(collector.Url(), Quick(), {});
    std::this_thread::sleep_for(100ms);  // the worker is asleep on an empty queue
    up.Push(MakeLines(1, 5));
    ASSERT_TRUE(collector.WaitFor([](auto& l) { return l.size() >= 5; })) << "a part batch goes after its wait, not at some later nudge";
    EXPECT_EQ(collector.AcceptedIds(), Ids(1, 5));
}

TEST(EventUploaderTest, FailuresBackOffAndTheBacklogDrainsInOrderWhenTheCollectorRecovers) {
    struct Case {
        const char* what;
        std::function<int(size_t)> answer;
    };
    const std::vector<Case> cases = {
        {"500 three times", [](size_t i) { return i < 3 ? 500 : 200; }},
        {"a 3xx is no acceptance", [](size_t i) { return i < 2 ? 302 : 204; }},
        {"answers slower than the time-out", [](size_t i) {
             if (i < 2) std::this_thread::sleep_for(400ms);
             return 200;
         }},
    };
    for (auto& c : cases) {
        EventCollector collector;
        collector.SetAnswer(c.answer);
        collector.Start();
        auto s = Quick();
        s.requestTimeout = 200ms;
        EventUploader up(collector.Url(), s, {});
        up.Push(MakeLines(1, 150));
        up.Push(MakeLines(151, 160));
        ASSERT_TRUE(collector.WaitFor([](auto& l) { return !l.empty() && l.back().find("\"i-160\"") != std::string::npos; })) << c.what;
        // A batch whose answer came too late may have been taken by the server as well: then it
        // repeats whole, in place, with the same ids.
        std::vector<std::vector<std::string>> accepted;
        for (auto& b : collector.Batches())
            if (b.status >= 200 && b.status < 300 && (accepted.empty() || accepted.back() != b.lines)) accepted.push_back(b.lines);
        std::vector<std::string> ids;
        for (auto& b : accepted)
            for (auto& l : b) ids.push_back(nlohmann::json::parse(l).value("id", ""));
        EXPECT_EQ(ids, Ids(1, 160)) << c.what;
        auto messages = up.TakeMessages();
        int warnings = 0;
        for (auto& msg : messages) warnings += msg.level == LogLevel::Warning;
        EXPECT_EQ(warnings, 1) << c.what << ": one warning per failure streak";
    }
}

TEST(EventUploaderTest, ARefusingCollectorLosesNothingAndTheURLSecretsStayOutOfMessages) {
    const int port = testing_support::RefusingPort();
    const std::string url = "http://alice:s3cret@127.0.0.1:" + std::to_string(port) + "/ingest?token=t0ken";
    EventUploader up(url, Quick(), {});
    EXPECT_EQ(up.host(), "127.0.0.1:" + std::to_string(port));
    up.Push(MakeLines(1, 30));
    up.SendNow();
    std::vector<EventUploader::Message> messages;
    ASSERT_TRUE(Eventually([&] {
        for (auto& m : up.TakeMessages()) messages.push_back(m);
        return !messages.empty();
    }));
    std::this_thread::sleep_for(100ms);  // a few retries
    EventCollector collector;
    ASSERT_EQ(collector.Start(port), port);
    ASSERT_TRUE(collector.WaitFor([](auto& l) { return l.size() >= 30; }));
    EXPECT_EQ(collector.AcceptedIds(), Ids(1, 30));
    ASSERT_TRUE(Eventually([&] { return up.SentUpTo() == 30; }));
    EXPECT_EQ(collector.Targets().front(), "/ingest?token=t0ken");
    EXPECT_FALSE(collector.Authorizations().front().empty()) << "the URL's user and password are sent as HTTP authentication";
    for (auto& m : up.TakeMessages()) messages.push_back(m);
    ASSERT_GE(messages.size(), 2u);
    EXPECT_NE(messages.front().text.find("cannot be reached"), std::string::npos) << messages.front().text;
    for (auto& m : messages) {
        EXPECT_NE(m.text.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << m.text;
        for (const char* secret : {"alice", "s3cret", "t0ken", "ingest"}) EXPECT_EQ(m.text.find(secret), std::string::npos) << m.text;
    }
}

TEST(EventUploaderTest, TheQueueIsCappedWithOneWarning) {
    EventCollector collector;
    collector.SetAnswer([](size_t) { return 503; });
    collector.Start();
    auto s = Quick();
    s.maxEvents = 40;
    EventUploader up(collector.Url(), s, {});
    up.Push(MakeLines(1, 30));
    up.Push(MakeLines(31, 60));
    up.Push(MakeLines(61, 70));
    EXPECT_EQ(up.Queued(), 40u);
    int capWarnings = 0;
    for (auto& m : up.TakeMessages()) capWarnings += m.text.find("over its cap") != std::string::npos;
    EXPECT_EQ(capWarnings, 1);
    collector.SetAnswer({});
    ASSERT_TRUE(collector.WaitFor([](auto& l) { return l.size() >= 40; }));
    EXPECT_EQ(collector.AcceptedIds(), Ids(31, 70)) << "the newest are kept, still in order";
}

TEST(EventUploaderTest, QuitSendsWhatIsLeftAtOnceAndGivesUpWithinItsLimit) {
    EventCollector collector;
    collector.Start();
    auto s = Quick();
    s.batchWait = 1h;
    {
        EventUploader up(collector.Url(), s, {});
        up.Push(MakeLines(1, 7));
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(collector.Requests(), 0u) << "a part batch waits";
        up.Finish();
        EXPECT_EQ(collector.AcceptedIds(), Ids(1, 7));
        up.Push(MakeLines(8, 9));  // after the quit: ignored
    }
    testing_support::SilentServer silent;
    s.quitLimit = 300ms;
    EventUploader up(silent.Url(), s, {});
    up.Push(MakeLines(1, 3));
    const auto t0 = std::chrono::steady_clock::now();
    up.Finish();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    EXPECT_EQ(up.Queued(), 3u);
}

TEST(EventUploaderTest, AnHttpsCollectorWithACertificateNobodyVouchesForIsRefused) {
    test::ScratchDir dir;
    std::string cert, key;
    if (!testing_support::MakeSelfSignedCert(dir.path(), cert, key)) GTEST_SKIP() << "no openssl tool";
    testing_support::HttpTestServer tls(cert, key);
    int accepted = 0;
    tls->Post("/.*", [&](const httplib::Request&, httplib::Response& res) {
        ++accepted;
        res.status = 200;
    });
    tls.Start();
    EventUploader up(tls.Url("/e", "https"), Quick(), {});
    up.Push(MakeLines(1, 5));
    up.SendNow();
    std::vector<EventUploader::Message> messages;
    ASSERT_TRUE(Eventually([&] {
        for (auto& m : up.TakeMessages()) messages.push_back(m);
        return !messages.empty();
    }));
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(up.SentUpTo(), 0u);
    EXPECT_NE(messages.front().text.find("cannot be reached"), std::string::npos);
}

TEST(EventUploaderTest, TheLogSendsOnlyWhatIsAfterTheStoredMark) {
    test::ScratchDir dir;
    EventCollector collector;
    collector.Start();
    EventLog::Reset();
    EventSink sink("analytics");
    ASSERT_TRUE(EventLog::Open(dir.path()));
    EventLog::SetCollector(collector.Url(), Quick());
    for (int i = 0; i < 5; ++i) sink.Send("progression", "level" + std::to_string(i), "start");
    EventLog::Flush();
    ASSERT_TRUE(collector.WaitFor([](auto& l) { return l.size() >= 5; }));
    ASSERT_TRUE(Eventually([&] {
        auto j = nlohmann::json::parse(test::ReadFile(dir / EventLog::kStateFileName), nullptr, false);
        return j.is_object() && j.value("sent", 0) == 5;
    }));
    // Written but never sent: the collector is away when the game ends.
    EventLog::SetCollector({});
    for (int i = 5; i < 8; ++i) sink.Send("progression", "level" + std::to_string(i), "start");
    EventLog::Flush();
    EventLog::Reset();

    ASSERT_TRUE(EventLog::Open(dir.path()));
    EXPECT_EQ(EventLog::LastOpen().backlog, 3u);
    EventLog::SetCollector(collector.Url(), Quick());
    EventLog::OnQuit();
    auto lines = collector.Accepted();
    ASSERT_EQ(lines.size(), 8u);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(nlohmann::json::parse(lines[i])["seq"], i + 1);
    EventLog::Reset();
}

// What the collector has taken may leave the file during a run; nothing else has to.
TEST(EventUploaderTest, DuringARunTheCapDropsOnlyWhatTheCollectorHas) {
    test::ScratchDir dir;
    EventCollector collector;
    collector.Start();
    EventLog::Reset();
    EventLog::SetCap(10, 1 << 20);
    LogCapture log;
    EventSink sink("analytics");
    ASSERT_TRUE(EventLog::Open(dir.path()));
    EventLog::SetCollector(collector.Url(), Quick());
    for (int frame = 1; frame <= 10; ++frame) {
        for (int i = 0; i < 3; ++i) sink.Send("progression", "level", std::to_string(frame));
        EventLog::Flush();
        std::istringstream file(test::ReadFile(dir / EventLog::kFileName));
        size_t lines = 0;
        for (std::string line; std::getline(file, line);) ++lines;
        EXPECT_LE(lines, 10u) << "frame " << frame;
        ASSERT_TRUE(Eventually([&] { return EventLog::Collector()->SentUpTo() == EventLog::LastSeq(); }));
    }
    EventLog::OnQuit();
    EXPECT_EQ(log.Count("not yet sent"), 0) << log.Dump();
    auto accepted = collector.Accepted();
    ASSERT_EQ(accepted.size(), 30u);
    for (size_t i = 0; i < accepted.size(); ++i) EXPECT_EQ(nlohmann::json::parse(accepted[i])["seq"], i + 1);
    EventLog::Reset();
}

// A log replaced or cut by hand leaves the mark past its end: what the log holds is sent anyway.
TEST(EventUploaderTest, AMarkAheadOfTheLogWarnsOnceAndTheLogIsSent) {
    test::ScratchDir dir;
    EventCollector collector;
    collector.Start();
    EventLog::Reset();
    EventSink sink("analytics");
    ASSERT_TRUE(EventLog::Open(dir.path()));
    for (int i = 0; i < 4; ++i) sink.Send("progression", "level" + std::to_string(i), "start");
    EventLog::Flush();
    const std::string install = EventLog::InstallId();
    EventLog::Reset();
    std::ofstream(dir / EventLog::kStateFileName, std::ios::trunc) << R"({"install":")" << install << R"(","sent":100})" << '\n';

    LogCapture log;
    ASSERT_TRUE(EventLog::Open(dir.path()));
    EXPECT_EQ(log.Count("lies past the last event"), 1) << log.Dump();
    EventLog::SetCollector(collector.Url(), Quick());
    sink.Send("progression", "level9", "start");
    EventLog::Flush();
    EventLog::OnQuit();
    auto lines = collector.Accepted();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["seq"], 1);
    EXPECT_EQ(nlohmann::json::parse(lines[4])["seq"], 101) << "new ids stay past every id already sent";
    EventLog::Reset();
}

}  // namespace
}  // namespace engine
