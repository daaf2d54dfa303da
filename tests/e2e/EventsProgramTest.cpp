// The program's event log and collector end to end: the bot's run with the test advert, a
// collector on 127.0.0.1 that gets every event once and in order, a kill while a batch is in
// flight, kill -9 in the middle of a run, and a local ClickHouse server as the collector.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/platform/events/EventLog.h"
#include "engine/platform/store/SettingsStore.h"
#include "support/EventCollector.h"
#include "support/ProgramProcess.h"
#include "support/ProgramRun.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;
using testing_support::EventCollector;
using testing_support::ProgramProcess;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every line of the events file, parsed; a line that does not parse fails the test.
std::vector<Json> EventLines(const fs::path& saveDir) {
    std::vector<Json> out;
    const std::string text = Read(saveDir / engine::EventLog::kFileName);
    EXPECT_TRUE(text.empty() || text.back() == '\n') << "the last line is torn";
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        Json j = Json::parse(l, nullptr, false);
        EXPECT_TRUE(j.is_object()) << l;
        if (j.is_object()) out.push_back(j);
    }
    return out;
}

std::vector<std::string> IdsOf(const std::vector<Json>& lines) {
    std::vector<std::string> ids;
    for (auto& j : lines) ids.push_back(j.value("id", ""));
    return ids;
}

std::vector<std::string> Summary(const std::vector<Json>& lines, const std::string& sink) {
    std::vector<std::string> out;
    for (auto& j : lines)
        if (j.value("sink", "") == sink) {
            std::string s = j.value("kind", "") + " " + j.value("name", "");
            if (!j.value("status", "").empty()) s += " " + j.value("status", "");
            out.push_back(s);
        }
    return out;
}

// The first occurrence of each id, in arrival order.
std::vector<std::string> FirstOfEach(const std::vector<std::string>& ids) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (auto& id : ids)
        if (seen.insert(id).second) out.push_back(id);
    return out;
}

bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class EventsProgramTest : public ::testing::Test {
protected:
    void SetUp() override { base = testing_support::MakeTempDir(testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    std::vector<std::string> Bot(const fs::path& save, int levels, std::vector<std::string> more = {}) const {
        std::vector<std::string> args{"--headless", "--content", testing_support::SourcePath("content"), "--save-dir", save.string(),
                                      "--autoplay", "--levels",  std::to_string(levels),          "--answer",  "right", "--levels-only"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    fs::path base;
};

TEST_F(EventsProgramTest, TheBotWatchesTheTestAdvertForTheTripledRewardAndEveryStepIsAnEvent) {
    const fs::path save = base / "save";
    auto r = testing_support::RunProgram(Bot(save, 3, {"--ads", "test"}), base / "err.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_FALSE(r.out.empty()) << r.err;
    // Each tripled reward is counted at the advert's end, from the level number then in force:
    // 200 + 3 x (660 + 720 + 780).
    EXPECT_EQ(r.out.back(), "level 3: happy, balance 6680") << r.err;

    auto lines = EventLines(save);
    ASSERT_FALSE(lines.empty());
    const std::string run = lines[0].value("run", "");
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].value("seq", 0u), i + 1);
        EXPECT_EQ(lines[i].value("run", ""), run);
    }
    const std::vector<std::string> level1 = {"progression level1 start", "progression level1 complete"};
    auto analytics = Summary(lines, "analytics");
    ASSERT_EQ(analytics.size(), 7u) << "the service's start, three levels started and completed";
    EXPECT_EQ(analytics[0], "sdk initialize");
    EXPECT_EQ(std::vector<std::string>(analytics.begin() + 1, analytics.begin() + 3), level1);
    auto social = Summary(lines, "social");
    ASSERT_GE(social.size(), 3u);
    EXPECT_EQ(social[0], "sdk initialize");
    EXPECT_EQ(social[1], "sdk activate_app");
    auto ads = Summary(lines, "ads");
    EXPECT_EQ(ads, (std::vector<std::string>{"rewarded level_reward_x3 requested", "rewarded level_reward_x3 watched",
                                             "rewarded level_reward_x3 requested", "rewarded level_reward_x3 watched",
                                             "rewarded level_reward_x3 requested", "rewarded level_reward_x3 watched"}));
    // The analytics event of a level comes just before the social one.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].value("kind", "") == "progression" && lines[i].value("status", "") == "start") {
            EXPECT_EQ(lines[i + 1].value("name", ""), "Started level " + lines[i].value("name", "").substr(5));
        }
}

TEST_F(EventsProgramTest, EveryEventReachesTheCollectorOnceAndInOrder) {
    EventCollector collector;
    collector.Start();
    const fs::path save = base / "save";
    auto r = testing_support::RunProgram(Bot(save, 2, {"--events-url", collector.Url("/ingest?token=secret-token")}), base / "err.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    auto lines = EventLines(save);
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(collector.AcceptedIds(), IdsOf(lines));
    EXPECT_NE(r.log.find("events: sending to the collector at 127.0.0.1:" + std::to_string(collector.port())), std::string::npos) << r.log;
    EXPECT_EQ(r.err.find("secret-token"), std::string::npos) << r.err;
    EXPECT_EQ(r.log.find("secret-token"), std::string::npos) << r.log;
}

// Without the flag the stored setting names the collector; a stored value that is not an http
// URL is refused with a warning that does not repeat it, and the game runs without a collector.
TEST_F(EventsProgramTest, TheStoredSettingNamesTheCollectorWhenTheFlagIsAbsent) {
    EventCollector collector;
    collector.Start();
    const fs::path save = base / "save", other = base / "other";
    for (auto& [dir, url] : {std::pair{save, collector.Url()}, std::pair{other, std::string("gopher://eve:pw123@host/")}}) {
        engine::SettingsStore store;
        ASSERT_TRUE(store.Open(dir));
        store.SetString(engine::EventLog::kUrlSetting, url);
    }
    auto r = testing_support::RunProgram(Bot(save, 1), base / "err.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(collector.AcceptedIds(), IdsOf(EventLines(save)));
    EXPECT_FALSE(collector.AcceptedIds().empty());

    auto bad = testing_support::RunProgram(Bot(other, 1), base / "err2.txt");
    ASSERT_EQ(bad.code, 0) << bad.err;
    EXPECT_NE(bad.err.find("the setting eventsUrl is not an http or https URL; no collector"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.err.find("pw123"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.log.find("pw123"), std::string::npos) << bad.log;
    EXPECT_FALSE(EventLines(other).empty()) << "the events are still written locally";
}

TEST_F(EventsProgramTest, AKillWhileABatchIsInFlightLeavesNoGapOnlyRepeatsWithTheSameIds) {
    EventCollector collector;
    std::atomic<bool> held{false}, release{false};
    collector.SetAnswer([&](size_t i) {
        if (i == 0) {
            held = true;
            while (!release) std::this_thread::sleep_for(5ms);
        }
        return 200;
    });
    collector.Start();
    const fs::path save = base / "save";
    {
        // The first batch goes at the quit, and the game dies while it is on the wire.
        ProgramProcess p(Bot(save, 2, {"--events-url", collector.Url()}), base / "out1.txt", base / "err1.txt");
        ASSERT_TRUE(WaitUntil([&] { return held.load() || !p.Running(); }, 120s)) << Read(base / "err1.txt");
        ASSERT_TRUE(held.load()) << Read(base / "err1.txt");
        p.Kill();
    }
    release = true;
    const size_t firstRun = EventLines(save).size();
    ASSERT_GT(firstRun, 0u);
    auto r = testing_support::RunProgram({"--headless", "--content", testing_support::SourcePath("content"), "--save-dir", save.string(),
                                          "--frames", "30", "--events-url", collector.Url()},
                                         base / "err2.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    auto lines = EventLines(save);
    ASSERT_GT(lines.size(), firstRun) << "the second run has events of its own";
    const auto arrived = collector.AcceptedIds();
    EXPECT_EQ(FirstOfEach(arrived), IdsOf(lines));
    EXPECT_GE(arrived.size(), lines.size());
    EXPECT_EQ(lines[firstRun].value("seq", 0u), firstRun + 1) << "the sequence goes on";
    EXPECT_NE(lines[firstRun].value("run", ""), lines[0].value("run", ""));
}

TEST_F(EventsProgramTest, KillNineInTheMiddleOfARunLeavesNoTornLine) {
    const fs::path save = base / "save";
    {
        ProgramProcess p(Bot(save, 1000), base / "out1.txt", base / "err1.txt");
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(save / engine::EventLog::kFileName) && fs::file_size(save / engine::EventLog::kFileName) > 3000; }, 120s))
            << Read(base / "err1.txt");
        p.Kill();
    }
    const auto before = EventLines(save);
    auto r = testing_support::RunProgram({"--headless", "--content", testing_support::SourcePath("content"), "--save-dir", save.string(),
                                          "--frames", "10"},
                                         base / "err2.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("cut short"), std::string::npos) << r.err;
    auto after = EventLines(save);
    ASSERT_GT(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].value("seq", 0u), i + 1);
}

// A ClickHouse server of our own: a minimal configuration in a temporary folder, on free ports.
class ClickHouse {
public:
    explicit ClickHouse(const fs::path& dir) : dir_(dir) {
        httpPort_ = testing_support::RefusingPort();
        int tcpPort = testing_support::RefusingPort();
        while (tcpPort == httpPort_) tcpPort = testing_support::RefusingPort();
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "tmp");
        std::ofstream(dir / "config.xml") << "<yandex><logger><level>warning</level><console>1</console></logger>"
                                          << "<http_port>" << httpPort_ << "</http_port><tcp_port>" << tcpPort << "</tcp_port>"
                                          << "<listen_host>127.0.0.1</listen_host><path>" << (dir / "data").string() << "/</path>"
                                          << "<tmp_path>" << (dir / "tmp").string() << "/</tmp_path><users_config>"
                                          << (dir / "users.xml").string() << "</users_config><default_profile>default</default_profile>"
                                          << "<default_database>default</default_database><mark_cache_size>268435456</mark_cache_size>"
                                          << "</yandex>\n";
        std::ofstream(dir / "users.xml") << "<yandex><profiles><default/></profiles><users><default><password></password>"
                                         << "<networks><ip>127.0.0.1</ip></networks><profile>default</profile><quota>default</quota>"
                                         << "</default></users><quotas><default/></quotas></yandex>\n";
        const std::string config = "--config-file=" + (dir / "config.xml").string(), logFile = (dir / "server.log").string(),
                          folder = dir.string();
        pid_ = ::fork();
        if (pid_ == 0) {
            int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(log, 1);
            ::dup2(log, 2);
            if (::chdir(folder.c_str()) != 0) ::_exit(126);
            ::execl(kServer, kServer, config.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~ClickHouse() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            for (int i = 0; i < 500 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(10ms);
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
    }
    static bool Installed() { return ::access(kServer, X_OK) == 0; }
    bool WaitReady() {
        return WaitUntil([&] { return Query("SELECT 1").has_value(); }, 30s);
    }
    std::optional<std::string> Query(const std::string& sql) {
        httplib::Client c("127.0.0.1", httpPort_);
        c.set_connection_timeout(1);
        auto res = c.Post("/", sql, "text/plain");
        if (!res || res->status != 200) return std::nullopt;
        return res->body;
    }
    std::string InsertUrl() const {
        return "http://127.0.0.1:" + std::to_string(httpPort_) +
               "/?query=INSERT%20INTO%20events%20FORMAT%20JSONEachRow&input_format_skip_unknown_fields=1";
    }
    std::string Log() const { return Read(dir_ / "server.log"); }

private:
    static constexpr const char* kServer = "/usr/sbin/clickhouse-server";
    fs::path dir_;
    int httpPort_ = 0;
    pid_t pid_ = -1;
};

TEST_F(EventsProgramTest, AClickHouseServerHasEveryEventExactlyOnceAfterAKillAndARestart) {
    if (!ClickHouse::Installed()) GTEST_SKIP() << "clickhouse-server is not installed (scripts/deps.sh installs it)";
    ClickHouse ch(base / "clickhouse");
    ASSERT_TRUE(ch.WaitReady()) << ch.Log();
    ASSERT_TRUE(ch.Query(Read(fs::path(testing_support::SourcePath("deploy/events.sql"))))) << ch.Log();

    const fs::path save = base / "save";
    {
        // Killed once a batch has been taken (a full batch goes without waiting for the quit).
        ProgramProcess p(Bot(save, 1000, {"--events-url", ch.InsertUrl()}), base / "out1.txt", base / "err1.txt");
        ASSERT_TRUE(WaitUntil(
            [&] {
                Json j = Json::parse(Read(save / engine::EventLog::kStateFileName), nullptr, false);
                return j.is_object() && j.value("sent", 0) > 0;
            },
            180s))
            << Read(base / "err1.txt");
        p.Kill();
    }
    // What the first run sent goes again (its mark is set back), as after a kill during a batch.
    const auto firstRun = EventLines(save);
    std::ofstream(save / engine::EventLog::kStateFileName, std::ios::trunc)
        << Json{{"install", IdsOf(firstRun).front().substr(0, 16)}, {"sent", 0}}.dump() << "\n";
    auto r = testing_support::RunProgram(Bot(save, 2, {"--events-url", ch.InsertUrl()}), base / "err2.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = EventLines(save);
    ASSERT_GT(lines.size(), firstRun.size());

    auto final = ch.Query("SELECT count(), uniqExact(id), min(seq), max(seq) FROM events FINAL FORMAT TSV");
    ASSERT_TRUE(final) << ch.Log();
    EXPECT_EQ(*final, fmt::format("{}\t{}\t1\t{}\n", lines.size(), lines.size(), lines.size()));
    auto completions = ch.Query(
        "SELECT count() FROM events FINAL WHERE sink = 'analytics' AND kind = 'progression' AND name = 'level1' AND status = 'complete' FORMAT TSV");
    ASSERT_TRUE(completions);
    EXPECT_GE(std::stoi(*completions), 1);
}

}  // namespace
