// The real program on network time served by a local server whose Date header the test sets:
// the roulette's free-spin stamp and count across a restart ten hours later, the gift chain
// across local midnight and on the same day, the bot spending a free spin and taking the last
// gift, and a server that is down.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <mutex>

#include "engine/platform/store/SettingsStore.h"
#include "game/rewards/TimeStamp.h"
#include "support/HttpTestServer.h"
#include "support/TestEngine.h"

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

using Instant = TimeStamp::Instant;

// Formats an HTTP Date header, such as "Mon, 01 Jan 2024 12:00:00 GMT". The day and month names
// come from fixed English tables, so the locale cannot change them.
std::string HttpDate(Instant t) {
    static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto day = floor<days>(t);
    // sys_days counts from 1970-01-01, so the Instant's own count is taken as running from that
    // same day.
    const sys_days d(day.time_since_epoch());
    const year_month_day ymd(d);
    const hh_mm_ss<seconds> hms(floor<seconds>(t - day));
    char buf[64];
    // c_encoding() numbers Sunday as 0, which matches kDays as it stands, while months count from
    // 1 and need the minus one.
    std::snprintf(buf, sizeof buf, "%s, %02u %s %d %02d:%02d:%02d GMT", kDays[weekday(d).c_encoding()], static_cast<unsigned>(ymd.day()),
                  kMonths[static_cast<unsigned>(ymd.month()) - 1], static_cast<int>(ymd.year()), static_cast<int>(hms.hours().count()),
                  static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
    return buf;
}

// Runs the program against a local server whose time the test sets. Runs within one test share
// dir, so a later run continues from the save the earlier one left, or from what WithSave seeded.
class RewardsProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testing_support::MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        server->Get("/", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.set_header("Date", HttpDate(served));
        });
        // The server starts before served has its first value; that works because no program has
        // been launched to ask for it yet.
        server.Start();
        // The header carries whole seconds only, so the time is floored to let tests compare
        // against exactly what the program was told.
        Serve(floor<seconds>(TimeStamp::FromSystem(system_clock::now())));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void Serve(Instant t) {
        std::lock_guard lock(mutex);
        served = t;
    }
    // An empty url means the fixture's own server. The call blocks until the program ends, so
    // stderr and the log file are complete when they are read into err and log.
    int Run(const std::string& args, const std::string& url = "") {
        const std::string errFile = (dir / "stderr.txt").string();
        const std::string cmd = std::string("'") + TAPSTORY_BINARY + "' --headless " + args + " --net-time-url '" +
                                (url.empty() ? server.Url() : url) + "' --save-dir '" + dir.string() + "' --content '" +
                                testing_support::SourcePath("content") + "' >/dev/null 2>'" + errFile + "'";
        const int status = std::system(cmd.c_str());
        std::ifstream e(errFile);
        err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
        // Info lines (the debug switches' among them) are kept in the run's log file, not on the terminal.
        std::ifstream l(dir / "log.txt");
        log.assign(std::istreambuf_iterator<char>(l), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The save as the program left it (or to seed it before a run).
    template <typename F>
    void WithSave(F f) {
        engine::SettingsStore store;
        // A failed ASSERT returns from WithSave only: f is skipped and the failure is recorded,
        // but the calling test carries on.
        ASSERT_TRUE(store.Open(dir));
        f(store);
        // The store is closed before the next Run, so the program and the test do not hold the
        // same save open together.
        store.Close();
    }
    // A text that does not parse becomes MinValue, which passes any upper bound. That is why the
    // tests pair each upper bound on a stamp with a lower one.
    static Instant StampOf(const engine::SettingsStore& s, const char* key) {
        auto t = TimeStamp::Parse(s.GetString(key, ""));
        return t.value_or(TimeStamp::MinValue());
    }
    static std::string Text(Instant t) { return TimeStamp::ToText(t); }

    std::filesystem::path dir;
    testing_support::HttpTestServer server;
    std::mutex mutex;
    // Guarded by mutex, since the server's handler reads it on another thread than the one that
    // calls Serve.
    Instant served;
    std::string err, log;
};

TEST_F(RewardsProgram, AFirstRunStampsTheNextFreeSpinAndATenHoursLaterRunCatchesUpToThree) {
    const Instant first = served;
    ASSERT_EQ(Run("--seconds 10"), 0) << err;
    // Kept outside the lambda because the second run's stamp is checked against this one.
    Instant stamp{};
    WithSave([&](engine::SettingsStore& s) {
        EXPECT_FALSE(s.HasKey("freeSpinsCount")) << "a first run holds the default 1, written at the next change";
        stamp = StampOf(s, "FreeSpin");
        EXPECT_GE(stamp, first + 2h + 5s);
        EXPECT_LE(stamp, first + 2h + 5s + 2s) << "network time of the first frames + 2 h 5 s";
        EXPECT_EQ(s.GetInt("currentGiftId", -1), 0);
        EXPECT_TRUE(s.HasKey("hours24key"));
        const Instant gift = StampOf(s, "nextTimeGiftKey");
        EXPECT_GE(gift, first + 5min);
        EXPECT_LE(gift, first + 5min + 2s) << "gift 1 unlocks 5 min after the chain starts";
    });
    // Ten hours on, the stamp at about 2 h 5 s has passed, and so would those at 4 h 10 s, 6 h 15
    // s and 8 h 20 s. The count starts at 1 and stops at 3, so only two spins are added and the
    // stamp moves two intervals, to about 6 h 15 s.
    Serve(first + 10h);
    ASSERT_EQ(Run("--seconds 10"), 0) << err;
    WithSave([&](engine::SettingsStore& s) {
        EXPECT_EQ(s.GetInt("freeSpinsCount", -1), 3) << "two spins caught up to the maximum";
        EXPECT_EQ(StampOf(s, "FreeSpin"), stamp + 2 * (2h + 5s)) << "each one interval after the last";
    });
    // Counting the log lines shows that the two spins were added one at a time, which the final
    // count alone would not tell.
    size_t adds = 0;
    for (size_t p = log.find("AddFreeSpin"); p != std::string::npos; p = log.find("AddFreeSpin", p + 1)) ++adds;
    EXPECT_EQ(adds, 2u) << log;
}

TEST_F(RewardsProgram, TheGiftChainResetsAfterLocalMidnightAndIsKeptTheSameDay) {
    const Instant now = served;
    // The seeded id 3 differs from 0, so the check after the run can tell a reset from a chain
    // left alone.
    WithSave([&](engine::SettingsStore& s) {
        s.SetString("hours24key", Text(now - 1h));  // midnight has passed since the chain started
        s.SetInt("currentGiftId", 3);
    });
    ASSERT_EQ(Run("--seconds 10"), 0) << err;
    WithSave([&](engine::SettingsStore& s) {
        EXPECT_EQ(s.GetInt("currentGiftId", -1), 0);
        // How far off the next local midnight is depends on the machine's time zone, so the new
        // stamp is only held between now and a day ahead, with 2 s of slack.
        EXPECT_GT(StampOf(s, "hours24key"), now);
        EXPECT_LE(StampOf(s, "hours24key"), now + 24h + 2s);
        s.SetString("hours24key", Text(now + 1h));  // the same day
        s.SetInt("currentGiftId", 2);
        s.SetString("nextTimeGiftKey", Text(now - 1min));  // and gift 3 is ready
    });
    ASSERT_EQ(Run("--seconds 10"), 0) << err;
    WithSave([&](engine::SettingsStore& s) {
        EXPECT_EQ(s.GetInt("currentGiftId", -1), 2);
        EXPECT_EQ(StampOf(s, "nextTimeGiftKey"), now - 1min) << "kept: the gift stays ready";
        EXPECT_EQ(StampOf(s, "hours24key"), now + 1h);
    });
}

TEST_F(RewardsProgram, TheBotSpendsItsFreeSpinAndTakesTheLastGift) {
    const Instant now = served;
    WithSave([&](engine::SettingsStore& s) {
        // Ids count from 0, so 4 is the fifth gift, due a minute ago, and the day's end is six
        // hours ahead so the chain does not reset first. No spin count is seeded, which leaves the
        // default of one free spin.
        s.SetString("hours24key", Text(now + 6h));
        s.SetInt("currentGiftId", 4);
        s.SetString("nextTimeGiftKey", Text(now - 1min));
    });
    // The AutoPlayer debug switch puts the bot's taps in the log, where the checks at the end look
    // for them.
    ASSERT_EQ(Run("--autoplay --levels 2 --seed 3 --debug AutoPlayer"), 0) << err;
    WithSave([&](engine::SettingsStore& s) {
        EXPECT_EQ(s.GetInt("currentGiftId", -1), 5) << "gift 5 taken: the chain is done";
        EXPECT_EQ(s.GetInt("freeSpinsCount", -1), 0) << "the one free spin was spent";
    });
    EXPECT_NE(log.find("tap spin"), std::string::npos) << log;
    EXPECT_NE(log.find("tap take the roulette reward"), std::string::npos) << log;
    EXPECT_NE(log.find("tap take the gift"), std::string::npos) << log;
}

TEST_F(RewardsProgram, WithTheServerDownBothStayDormantAndTheLevelsPlayOn) {
    // The port refuses connections, so the program never learns the network time.
    ASSERT_EQ(Run("--autoplay --levels 1 --levels-only", "http://127.0.0.1:" + std::to_string(testing_support::RefusingPort()) + "/"), 0)
        << err;
    WithSave([&](engine::SettingsStore& s) {
        EXPECT_FALSE(s.HasKey("FreeSpin"));
        EXPECT_FALSE(s.HasKey("hours24key"));
        EXPECT_FALSE(s.HasKey("nextTimeGiftKey"));
        // This key also proves that the save was written, so the three missing stamps above are
        // not just the sign of an empty save.
        EXPECT_TRUE(s.HasKey("currentLevel")) << "a level was played";
    });
}

}  // namespace
