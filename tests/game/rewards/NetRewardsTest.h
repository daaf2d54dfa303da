/*
 * Puts the date a server reports, the device's clock and the stopwatch in a test's hands, so that
 * hours can pass within one frame. SetUp connects them and directs TimeManager to the local server
 * before a scene exists. A test then calls SetNow, loads its scene, waits in Settle for the answer
 * and moves on with FrameAfter. The served date stays where SetNow put it, so progress after the
 * answer comes from the clocks that FrameAfter moves.
 */
#pragma once
// Fixture for the features on network time (roulette timer, gift chain): a local HTTP server
// whose Date header the test sets, an injected stopwatch and device clock, and the reward
// scene with a TimeManager asking that server.
#include <chrono>
#include <mutex>
#include <string>

#include <fmt/format.h>
#include <thread>

#include "RewardsUiTest.h"
#include "engine/core/Clock.h"
#include "engine/platform/http/HttpClient.h"
#include "engine/platform/reachability/Reachability.h"
#include "game/data/PrefsStore.h"
#include "game/rewards/TimeManager.h"
#include "game/rewards/TimeStamp.h"
#include "support/HttpTestServer.h"

// SetUp loads no scene, which leaves room to set the clocks and store stamps or counts before the
// managers read them.
class NetRewardsTest : public RewardsUiTest {
protected:
    using Instant = TimeStamp::Instant;
    using Dur = TimeStamp::Duration;

    // Month and day count from 1, and the time of day defaults to midnight. The date is not
    // checked.
    static Instant Utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
        using namespace std::chrono;
        return time_point_cast<Dur>(sys_days(year(y) / month(mo) / day(d)) + hours(h) + minutes(mi) + seconds(s));
    }
    // Builds the text from its own English tables, so the locale has no say. Noon on 10 March 2024
    // gives "Sun, 10 Mar 2024 12:00:00 GMT".
    static std::string HttpDate(Instant t) {
        using namespace std::chrono;
        static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        const auto day = floor<days>(t);
        const year_month_day ymd(sys_days(day.time_since_epoch()));
        // What is left after the whole days is the time of day. Fractions of a second are dropped,
        // as the header holds whole seconds.
        const hh_mm_ss<seconds> hms(floor<seconds>(t - day));
        return fmt::format("{}, {:02} {} {} {:02}:{:02}:{:02} GMT", kDays[weekday(sys_days(day.time_since_epoch())).c_encoding()],
                           static_cast<unsigned>(ymd.day()), kMonths[static_cast<unsigned>(ymd.month()) - 1], static_cast<int>(ymd.year()),
                           hms.hours().count(), hms.minutes().count(), hms.seconds().count());
    }

    void SetUp() override {
        RewardsUiTest::SetUp();
        // Both clock sources read the members at each call, so a change to them counts from the
        // next reading.
        engine::Clock::SetSteadySource([this] { return steady; });
        engine::Clock::SetUtcSource([this] { return std::chrono::system_clock::time_point(device.time_since_epoch()); });
        // Always reports a connection, so the result does not hang on the machine running the
        // test.
        engine::Reachability::SetProvider([] { return engine::NetworkReachability::ReachableViaLocalAreaNetwork; });
        server->Get("/", [this](const httplib::Request&, httplib::Response& res) {
            // The handler runs on a server thread while the test may be changing the date.
            std::lock_guard lock(mutex);
            res.set_header("Date", HttpDate(served));
            res.set_content("hi", "text/plain");
        });
        server.Start();
        // Must be set before the scene loads, or the manager's request would go elsewhere.
        TimeManager::netTimeUrl = server.Url();
    }
    // The device clock and the served date, both at t.
    void SetNow(Instant t) {
        std::lock_guard lock(mutex);
        served = t;
        device = t;
    }
    // Frames until the manager's request is answered (the stopwatch stands still).
    void Settle() {
        // The deadline uses the real clock, not the engine's: that one stands still here and would
        // never reach it.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (engine::HttpClient::Current().inFlight() > 0 && std::chrono::steady_clock::now() < end) {
            eng->RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(engine::HttpClient::Current().inFlight(), 0u) << "no answer";
        // One more frame, so that the features also see the time that has just arrived.
        eng->RunFrame();
    }
    // One frame in which `d` of real time passed (device clock too).
    void FrameAfter(std::chrono::steady_clock::duration d) {
        // The clocks move before the frame runs, so that frame already sees the new time, and a
        // jump of any length is still a single frame.
        steady += d;
        device += std::chrono::duration_cast<Dur>(d);
        eng->RunFrame();
    }
    TimeManager& tm() { return *TimeManager::Instance(); }
    // Only valid once network time has come; before that there is no value to read.
    Instant Net() { return *tm().internetTime; }
    static void StoreStamp(const std::string& key, Instant t) { PrefsStore::SetString(key, TimeStamp::ToText(t)); }
    // The key must hold a valid stamp, since the parsed result is used without a check.
    static Instant Stamp(const std::string& key) { return *TimeStamp::Parse(PrefsStore::GetString(key, "")); }

    testing_support::HttpTestServer server;
    std::mutex mutex;
    Instant served = Utc(2024, 3, 10, 12);
    Instant device = Utc(2024, 3, 10, 12);
    std::chrono::steady_clock::time_point steady{std::chrono::hours(1)};
};
