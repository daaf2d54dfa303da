/*
 * Checks how TimeManager takes the time from an HTTP Date header, advances it and compares stored
 * stamps with it, using a local server and clocks moved by hand. Three sources are kept apart: the
 * server's answer sets the network time, `steady` advances it at each frame, and `device` drives
 * the local checks. A test creates the manager, which sends its first request at once, and lets
 * Settle run frames until no request is in flight. After that, moving a clock shows up once
 * FrameAfter or RunFrame has run a frame. Stamps are kept in PrefsStore as text holding
 * milliseconds.
 */
#include "game/rewards/TimeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/platform/http/HttpClient.h"
#include "engine/platform/reachability/Reachability.h"
#include "engine/render/FrameTimeOverlay.h"
#include "game/data/PrefsStore.h"
#include "support/HttpTestServer.h"
#include "support/TestEngine.h"

using namespace std::chrono;
using namespace std::chrono_literals;
using TS = TimeStamp;

namespace {

// Builds an instant in the stamps' own duration, so that it can be compared with them exactly.
TS::Instant Utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return time_point_cast<TS::Duration>(sys_days(year(y) / month(mo) / day(d)) + hours(h) + minutes(mi) + seconds(s));
}

// The same instant as the device clock's start in SetUp, so the two clocks differ only by what a
// test adds.
const char* kServerDate = "Mon, 01 Jan 2024 12:00:00 GMT";

class TimeManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The sources read the fixture's members at each call, so a test moves a clock or drops
        // the network just by changing a member.
        engine::Clock::SetSteadySource([this] { return steady; });
        engine::Clock::SetUtcSource([this] { return device; });
        engine::Reachability::SetProvider([this] { return reach; });
        server->Get("/", [this](const httplib::Request&, httplib::Response& res) {
            // The handler runs on the server's thread while the test may be replacing `answer`, so
            // both sides take the lock. As `answer` is looked up per request, SetAnswer takes
            // effect from the next request on.
            std::lock_guard lock(answerMutex);
            answer(res);
        });
        server.Start();
        SetAnswer([](httplib::Response& res) {
            res.set_header("Date", kServerDate);
            res.set_content("hi", "text/plain");
        });
        // The device clock starts in agreement with the server.
        device = system_clock::time_point(Utc(2024, 1, 1, 12).time_since_epoch());
    }
    void SetAnswer(std::function<void(httplib::Response&)> f) {
        std::lock_guard lock(answerMutex);
        answer = std::move(f);
    }
    // The manager starts its fetch when created.
    TimeManager* Create(const std::string& url = "") {
        // The address is static and must be set before AddScript, which already starts the
        // request. An empty `url` means the fixture's own server.
        TimeManager::netTimeUrl = url.empty() ? server.Url() : url;
        tm = AddNode("TimeManager")->AddScript<TimeManager>();
        return tm;
    }
    // Frames (the injected stopwatch still) until no request is in flight.
    void Settle() {
        // The limit uses the real clock, because the injected one stands still here and would
        // never reach it.
        auto end = steady_clock::now() + 5s;
        while (engine::HttpClient::Current().inFlight() > 0 && steady_clock::now() < end) {
            eng->RunFrame();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(engine::HttpClient::Current().inFlight(), 0u) << "no answer";
        // Gives the scripts one more frame with the answer in place before the test reads
        // anything.
        eng->RunFrame();
    }
    TimeManager* CreateHeld() {
        Create();
        Settle();
        // EXPECT and not ASSERT, since a function that returns a value cannot use ASSERT.
        EXPECT_TRUE(tm->internetTime.has_value());
        return tm;
    }
    // One frame in which `d` of real time passed.
    void FrameAfter(steady_clock::duration d) {
        steady += d;
        eng->RunFrame();
    }
    // Needs a held network time, as the optional is read without a check.
    TS::Instant Net() const { return *tm->internetTime; }

    testing_support::HttpTestServer server;
    std::mutex answerMutex;
    std::function<void(httplib::Response&)> answer;
    steady_clock::time_point steady{1h};
    system_clock::time_point device;
    engine::NetworkReachability reach = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    TimeManager* tm = nullptr;
};

TEST_F(TimeManagerTest, FetchHoldsTheServerTimeAndAdvancesItByTheStopwatch) {
    TimeManager::isDebug = true;
    // The 700 ms are there to show the cut to whole seconds: 30.7 s ahead is kept as 30 s.
    device += 30s + 700ms;  // the device is ahead
    Create();
    // Creation only sends the request. The answer arrives in a later frame, so the flag is still
    // false here while the script is already enabled.
    EXPECT_FALSE(tm->isInternetTimeExist);
    EXPECT_TRUE(tm->enabled());
    Settle();
    ASSERT_TRUE(tm->isInternetTimeExist);
    EXPECT_EQ(Net(), Utc(2024, 1, 1, 12));
    EXPECT_EQ(tm->GetCurrentTime(), Utc(2024, 1, 1, 12));
    EXPECT_EQ(tm->currentTimeDif, 30s) << "truncated to whole seconds";
    EXPECT_TRUE(log.Contains("Global UTC time: 1/1/2024 12:00:00 PM +00:00")) << log.Dump();
    EXPECT_EQ(tm->CurrentInternetTime(), "1/1/2024 12:00:00 PM +00:00");

    // 60 frames of 1/60 s move the clock by exactly one second: the part below a millisecond
    // is carried, not lost.
    for (int i = 0; i < 60; ++i) FrameAfter(nanoseconds(16'666'667));
    // 60 steps of 16.666667 ms make 1000.00002 ms. Cutting each step to 16 ms would give only 960
    // ms.
    EXPECT_EQ(Net(), Utc(2024, 1, 1, 12, 0, 1));
    // A pause: the whole time the stopwatch measured is added at the next frame.
    eng->PostPause(true);
    eng->RunFrame();
    steady += 5min;
    eng->PostPause(false);
    eng->RunFrame();
    // One second from the frames plus five minutes of pause gives 12:05:01 as the lower limit, and
    // the upper one leaves 20 ms of slack.
    EXPECT_GE(Net(), Utc(2024, 1, 1, 12, 5, 1));
    EXPECT_LE(Net(), Utc(2024, 1, 1, 12, 5, 1) + 20ms);
}

TEST_F(TimeManagerTest, DeviceClockChangesMoveOnlyTheLocalChecks) {
    CreateHeld();
    tm->SetAvailableExactTime("Stamp", Utc(2024, 1, 1, 18));
    // The shifts add up: the device first stands at 12:00 on 2 January, past the 18:00 stamp, and
    // then at 12:00 on 31 December, before it. The network time stays near 12:00 on 1 January, so
    // the net check says no both times.
    for (auto shift : {24h, -48h}) {
        const TS::Instant before = Net();
        device += shift;
        FrameAfter(10ms);
        EXPECT_EQ(Net(), before + 10ms);
        EXPECT_FALSE(tm->IsNetDateReached("Stamp"));
        EXPECT_EQ(tm->IsLocalDateReached("Stamp"), shift > 0h) << "device clock moved by " << shift.count() << " h";
    }
}

// For each form of the header, runs the request made at creation and a second one with callbacks,
// starting with no time held. A usable Date counts even with status 500, and without one the fail
// callback runs.
TEST_F(TimeManagerTest, DateHeaderCases) {
    struct Case {
        const char* name;
        std::function<void(httplib::Response&)> answer;
        bool held;
        // A null `warning` also demands that no warning about the header was logged.
        const char* warning;  // part of the warning, or null
    };
    const Case cases[] = {
        {"lower-case name", [](httplib::Response& r) { r.set_header("date", kServerDate); }, true, nullptr},
        {"500 with a Date",
         [](httplib::Response& r) {
             r.status = 500;
             r.set_header("Date", kServerDate);
         },
         true, nullptr},
        {"none", [](httplib::Response&) {}, false, "has no Date header"},
        {"empty", [](httplib::Response& r) { r.set_header("Date", ""); }, false, "has an empty Date header"},
        {"garbage", [](httplib::Response& r) { r.set_header("Date", "soon"); }, false, "does not parse: 'soon'"},
        {"another form", [](httplib::Response& r) { r.set_header("Date", "Monday, 01-Jan-24 12:00:00 GMT"); }, false, "does not parse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAnswer(c.answer);
        // Keeps a warning from an earlier case from satisfying this one.
        log.Clear();
        Create();
        Settle();
        int success = 0, fail = 0;
        tm->GetInternetTime([&] { ++success; }, [&] { ++fail; });
        Settle();
        EXPECT_EQ(tm->internetTime.has_value(), c.held);
        EXPECT_EQ(tm->isInternetTimeExist, c.held);
        EXPECT_EQ(success, c.held ? 1 : 0);
        EXPECT_EQ(fail, c.held ? 0 : 1);
        if (c.held) { EXPECT_EQ(TS::TruncateToSeconds(Net().time_since_epoch()), Utc(2024, 1, 1, 12).time_since_epoch()); }
        if (c.warning) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.warning)) << log.Dump();
        } else {
            EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "Date header")) << log.Dump();
        }
        // The manager is a singleton, so the old one has to be gone, which takes a frame, before
        // the next case creates its own.
        engine::Destroy(&tm->node());
        eng->RunFrame();
    }
}

// Unlike in the cases above, a time is already held here, so an unusable header does no harm: the
// old time stays and the success callback runs.
TEST_F(TimeManagerTest, WithTimeHeldAnEmptyOrBadHeaderKeepsItAndSucceeds) {
    CreateHeld();
    for (const char* header : {"", "garbage"}) {
        SetAnswer([header](httplib::Response& r) { r.set_header("Date", header); });
        // Moves the held time off the server's 12:00:00, so that falling back to that value would
        // be noticed.
        FrameAfter(250ms);
        const TS::Instant before = Net();
        int success = 0, fail = 0;
        tm->GetInternetTime([&] { ++success; }, [&] { ++fail; });
        Settle();
        EXPECT_EQ(success, 1) << "'" << header << "'";
        EXPECT_EQ(fail, 0);
        EXPECT_EQ(Net(), before);
    }
}

// A failed connection is treated more strictly than a bad header: the held time is dropped. As the
// flag stays true, only `internetTime` tells whether there is a time to use.
TEST_F(TimeManagerTest, NetworkErrorClearsTheTimeAndRunsTheFailCallback) {
    TimeManager::isDebug = true;
    CreateHeld();
    const int refused = testing_support::RefusingPort();
    TimeManager::netTimeUrl = "http://127.0.0.1:" + std::to_string(refused) + "/";
    int success = 0, fail = 0;
    tm->GetInternetTime([&] { ++success; }, [&] { ++fail; });
    Settle();
    EXPECT_TRUE(log.Contains("NETWORK ERROR"));
    EXPECT_FALSE(tm->internetTime.has_value());
    EXPECT_TRUE(tm->isInternetTimeExist) << "a failed fetch leaves the flag";
    EXPECT_EQ(fail, 1);
    EXPECT_EQ(success, 0);
    // The clock no longer advances and saving needs a network time again.
    FrameAfter(1s);
    // Counting from now needs a network time, so the call logs an error and writes no key.
    tm->SetAvailableIn("FreeSpin", 1h, true);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Your value FreeSpin cant be saved until you get net time!"));
    EXPECT_FALSE(PrefsStore::HasKey("FreeSpin"));
}

// Counterpart of the test above, which sets `isDebug` and expects the line in the log.
TEST_F(TimeManagerTest, DebugSwitchOffKeepsNetworkErrorQuiet) {
    Create("http://127.0.0.1:" + std::to_string(testing_support::RefusingPort()) + "/");
    Settle();
    EXPECT_FALSE(tm->isInternetTimeExist);
    EXPECT_FALSE(log.Contains("NETWORK ERROR"));
}

// Two requests wait here, the one from creation and the one with the callback, and neither may
// hold up the frames.
TEST_F(TimeManagerTest, SilentServerTimesOutWhileFramesKeepComing) {
    testing_support::SilentServer silent;
    // Set before Create, because the first request leaves during creation.
    TimeManager::requestTimeout = 300ms;
    Create(silent.Url());
    auto t0 = steady_clock::now();
    steady_clock::duration longest{};
    int frames = 0;
    bool failed = false;
    tm->GetInternetTime(nullptr, [&] { failed = true; });
    while (engine::HttpClient::Current().inFlight() > 0 && steady_clock::now() - t0 < 5s) {
        // Times RunFrame alone. The 2 ms sleep is left out, so `longest` shows whether a frame
        // waited for the network.
        auto f0 = steady_clock::now();
        eng->RunFrame();
        longest = std::max(longest, steady_clock::now() - f0);
        ++frames;
        std::this_thread::sleep_for(2ms);
    }
    Frames(1);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(tm->isInternetTimeExist);
    // With 2 ms of sleep per turn, 300 ms allow at most about 150 frames, so a limit of 50 leaves
    // room for a slow machine.
    EXPECT_GT(frames, 50) << "frames kept coming while the request waited";
    EXPECT_LT(longest, 100ms);
}

TEST_F(TimeManagerTest, StampChecks) {
    // Before any network time: nothing net-based is reached, local checks work.
    Create("http://127.0.0.1:" + std::to_string(testing_support::RefusingPort()) + "/");
    Settle();
    // Writing an exact stamp needs no network time, unlike SetAvailableIn when it counts from now.
    tm->SetAvailableExactTime("Past", Utc(2023, 1, 1));
    EXPECT_FALSE(tm->IsNetDateReached("Past"));
    EXPECT_TRUE(tm->IsLocalDateReached("Past"));
    EXPECT_FALSE(tm->IsNetDateReached("Absent"));
    EXPECT_FALSE(tm->IsLocalDateReached("Absent"));
    EXPECT_EQ(tm->GetExact("Absent"), TS::MinValue());
    // Milliseconds since 1970: 1,672,531,200 s is midnight on 1 January 2023.
    EXPECT_EQ(PrefsStore::GetString("Past", ""), "1672531200000");

    TimeManager::netTimeUrl = server.Url();
    tm->GetInternetTime(nullptr, nullptr);
    Settle();
    ASSERT_TRUE(tm->internetTime);
    // GetExact gives the minimum instant for a missing key, yet the key does not count as reached.
    // The stored empty text further down reads as the same instant and does count.
    EXPECT_FALSE(tm->IsNetDateReached("Absent"));
    EXPECT_TRUE(tm->IsNetDateReached("Past"));
    tm->SetAvailableExactTime("Now", Net());
    EXPECT_TRUE(tm->IsNetDateReached("Now")) << "the exact instant counts as reached";
    // A stamp holds whole milliseconds, so this is the nearest instant that is still ahead.
    tm->SetAvailableExactTime("Later", Net() + 1ms);
    EXPECT_FALSE(tm->IsNetDateReached("Later"));
    // An empty text is a stored key read as the minimum instant.
    PrefsStore::SetString("Empty", "");
    EXPECT_TRUE(tm->IsDateExist("Empty"));
    EXPECT_EQ(tm->GetExact("Empty"), TS::MinValue());
    EXPECT_TRUE(tm->IsNetDateReached("Empty"));
}

TEST_F(TimeManagerTest, DamagedStampCountsAsNoneAndStays) {
    CreateHeld();
    PrefsStore::SetString("FreeSpin", "12:00 tomorrow");
    // Twelve reads in all, and still a single warning. Reading never repairs or removes the
    // damaged text.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(tm->IsDateExist("FreeSpin"));
        EXPECT_FALSE(tm->IsNetDateReached("FreeSpin"));
        EXPECT_FALSE(tm->IsLocalDateReached("FreeSpin"));
        EXPECT_EQ(tm->GetExact("FreeSpin"), TS::MinValue());
    }
    EXPECT_EQ(log.Count("\"FreeSpin\" is not a time stamp"), 1) << "warned once";
    EXPECT_EQ(PrefsStore::GetString("FreeSpin", ""), "12:00 tomorrow");
    // A later write replaces it: absent, so counted from the network time.
    tm->SetAvailableIn("FreeSpin", 1h, false);
    // With `false` the hour is normally added to the stored stamp. The damaged one counts as
    // missing, so the network time is the base.
    EXPECT_EQ(tm->GetExact("FreeSpin"), TS::TruncateToMilliseconds(Net() + 1h));
}

// Year 9999 parses, but lies past any stamp the game writes: it counts as none, and the game
// never writes one there itself.
TEST_F(TimeManagerTest, StampPastTheWrittenRangeCountsAsNone) {
    CreateHeld();
    // The last millisecond of the year 9999.
    PrefsStore::SetString("FreeSpin", "253402300799999");
    EXPECT_FALSE(tm->IsDateExist("FreeSpin"));
    EXPECT_FALSE(tm->IsLocalDateReached("FreeSpin"));
    EXPECT_EQ(log.Count("lies past any stamp the game writes"), 1) << log.Dump();
    // The limit holds for writing too, so a stamp that would later be ignored is refused at once
    // and no key appears.
    tm->SetAvailableExactTime("gift", TS::MaxValue());
    EXPECT_FALSE(PrefsStore::HasKey("gift"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "it is not stored"));
}

// The last argument picks the base: `true` counts from the network time, `false` from the stored
// stamp, or from the network time when there is none.
TEST_F(TimeManagerTest, SetAvailableInAddsToTheStampOrToTheNetworkTime) {
    CreateHeld();
    tm->SetAvailableExactTime("Gift", Utc(2030, 5, 5));
    tm->SetAvailableIn("Gift", 1h, false);
    // Midnight on 5 May 2030 plus one hour. The network time, in 2024, plays no part.
    EXPECT_EQ(tm->GetExact("Gift"), Utc(2030, 5, 5, 1));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "SetAvailableIn 01:00:00"));
    tm->SetAvailableIn("Gift", 1h, true);
    EXPECT_EQ(tm->GetExact("Gift"), TS::TruncateToMilliseconds(Net() + 1h));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "SaveWithCurrentTime Gift 01:00:00"));
    // A negative span is allowed and puts the stamp in the past. The log writes 24 h 30 min as one
    // day and 00:30:00.
    tm->SetAvailableIn("Fresh", -(24h + 30min), false);
    // Stamps are stored in whole milliseconds, so the expected value is cut the same way.
    EXPECT_EQ(tm->GetExact("Fresh"), TS::TruncateToMilliseconds(Net() - 24h - 30min));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "SetAvailableIn -1.00:30:00"));
}

TEST_F(TimeManagerTest, GetDifferenceCountsDownWithoutGoingNegative) {
    struct Case {
        const char* name;
        seconds deviceAhead;
        TS::Duration stampFromNow;
        // False asks how long until the stamp, true how long since it.
        bool isCurrentMore;
        TS::Duration expected;
    };
    // Worked values: a stamp 10 min ahead gives 10:30 with the device 30 s ahead and 9:40 with it
    // 20 s behind. 25 h 10 min is one day and 1:10, and only the 1:10 is returned. A stamp already
    // passed gives zero, not -10 min.
    const Case cases[] = {
        {"passed stamp", 0s, -10min, false, 0s},
        {"25 h 10 min ahead drops the day", 0s, 25h + 10min, false, 1h + 10min},
        {"device 30 s ahead adds them", 30s, 10min, false, 10min + 30s},
        {"time passed since a stamp", 0s, -(2h + 3s), true, 2h + 3s},
        {"device behind shortens the wait", -20s, 10min, false, 9min + 40s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the manager is created, because the gap between device and server is measured
        // when the answer arrives.
        device = system_clock::time_point(Utc(2024, 1, 1, 12).time_since_epoch()) + c.deviceAhead;
        CreateHeld();
        tm->SetAvailableExactTime("Stamp", Net() + c.stampFromNow);
        EXPECT_EQ(tm->GetDifference("Stamp", c.isCurrentMore), c.expected);
        engine::Destroy(&tm->node());
        eng->RunFrame();
    }
}

TEST_F(TimeManagerTest, DailyReward) {
    using DR = TimeManager::DailyReward;
    Create("http://127.0.0.1:" + std::to_string(testing_support::RefusingPort()) + "/");
    Settle();
    // The day's reward cannot be marked as taken without a network time, since the next one is due
    // 24 h after it.
    DR::Time_DailyTaken();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Your value cant be saved until you get net time!"));
    EXPECT_FALSE(PrefsStore::HasKey(DR::LastRewardDateTime));

    TimeManager::netTimeUrl = server.Url();
    tm->GetInternetTime(nullptr, nullptr);
    Settle();
    FrameAfter(microseconds(16'700));
    DR::Time_BackTo_ForFirstTime();
    // The first-time stamp is already due, so a new player has no wait.
    EXPECT_TRUE(DR::Is24HoursLeft());
    EXPECT_EQ(DR::GetCurrentTimeDifference(), 0s);
    DR::Time_DailyTaken();
    EXPECT_EQ(DR::Time_GetBackTo(), TS::TruncateToMilliseconds(Net() + 24h));
    EXPECT_EQ(PrefsStore::GetString("Last Reward Date Time", ""), TS::ToText(Net() + 24h));
    EXPECT_FALSE(DR::Is24HoursLeft());
    EXPECT_EQ(DR::GetCurrentTimeDifference(), 0s) << "exactly 24 h has no hours component";
    FrameAfter(16ms);
    // 24 h less 16 ms is 23:59:59.984, which is cut to whole seconds.
    EXPECT_EQ(DR::GetCurrentTimeDifference(), 23h + 59min + 59s);
    DR::Time_TestDebugSetActive();
    EXPECT_EQ(DR::GetCurrentTimeDifference(), 5s);
    // Exactly the 5 s the debug stamp was ahead. The instant itself already counts as reached.
    FrameAfter(5s);
    EXPECT_TRUE(DR::Is24HoursLeft());
}

// IsReachable asks the provider and stores the answer, while IsReachableCache returns what was
// stored last. A change of network thus stays hidden from the cache until a resume or the next
// direct question.
TEST_F(TimeManagerTest, ReachabilityIsCachedAndRefreshedOnResume) {
    reach = engine::NetworkReachability::ReachableViaCarrierDataNetwork;
    CreateHeld();
    EXPECT_FALSE(tm->IsReachableCache()) << "false until first refreshed";
    EXPECT_TRUE(tm->IsReachable());
    reach = engine::NetworkReachability::NotReachable;
    EXPECT_TRUE(tm->IsReachableCache());
    eng->PostPause(true);
    eng->RunFrame();
    EXPECT_TRUE(tm->IsReachableCache()) << "pausing does not refresh";
    eng->PostPause(false);
    eng->RunFrame();
    EXPECT_FALSE(tm->IsReachableCache());
    reach = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    EXPECT_TRUE(tm->IsReachable());
}

TEST_F(TimeManagerTest, InspectionTexts) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(testing_support::RefusingPort()) + "/";
    Create(refused);
    // Read before Settle, while the request is still in flight.
    EXPECT_EQ(tm->NetTimeStatus(), "net time: asking " + refused);
    Settle();
    EXPECT_EQ(tm->NetTimeStatus(), "net time: none (the request failed)");
    const auto lines = engine::FrameTimeOverlay::StatusLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "net time: none (the request failed)"), lines.end()) << "the F3 overlay shows it";
    tm->SetAvailableExactTime("FreeSpin", Utc(2024, 3, 1, 9));
    EXPECT_EQ(tm->CurrentTime(), "1/1/2024 12:00:00 PM +00:00");
    EXPECT_EQ(tm->CurrentInternetTime(), "");
    EXPECT_EQ(tm->FreeSpinTime(), "") << "no network time and the key exists";
    // This key was never stored, so the text shows the minimum instant, in year 1.
    EXPECT_EQ(tm->Hours24UTC(), "1/1/0001 12:00:00 AM +00:00");
    TimeManager::netTimeUrl = server.Url();
    tm->GetInternetTime(nullptr, nullptr);
    Settle();
    // The same stored stamp becomes visible as soon as a network time is held.
    EXPECT_EQ(tm->FreeSpinTime(), "3/1/2024 9:00:00 AM +00:00");
    EXPECT_EQ(tm->NetTimeStatus(), "net time: held");
}

TEST_F(TimeManagerTest, SecondManagerIsDestroyed) {
    CreateHeld();
    // The Ref does not keep its node alive: it turns false once the node is destroyed, which is
    // how the test sees it go.
    engine::Ref<engine::Node> second(AddNode("TimeManager2"));
    second->AddScript<TimeManager>();
    eng->RunFrame();
    EXPECT_FALSE(second);
    EXPECT_TRUE(log.Contains("Destroying TimeManager2, caused by one singleton instance"));
    // The first manager stays the instance, along with the time it holds.
    EXPECT_EQ(TimeManager::Instance(), tm);
}

}  // namespace
