// The game's web build in headless chromium (SwiftShader), served by the local server with a
// Date the test sets and the event collector beside the page: the start screen in the first
// frames, a level played by touch events to its reward, the same balance and level after a
// reload, the roulette's stamp taken from the served Date, vibration on and off, every event at
// the collector once, the bot's balance equal to the desktop's, and the bad inputs.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "support/ProgramRun.h"
#include "support/StoredValue.h"
#include "web/WebGameFixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using json = nlohmann::json;

namespace {

const char* const kDate = "Tue, 05 Jan 2027 08:00:00 GMT";

using testing_support::Stored;

std::vector<std::string> Ids(const std::string& ndjson) {
    std::vector<std::string> ids;
    std::istringstream in(ndjson);
    for (std::string l; std::getline(in, l);)
        if (auto j = json::parse(l, nullptr, false); j.is_object()) ids.push_back(j.value("id", ""));
    return ids;
}

// A drawn scene: many colours, and neither all black (no frame) nor the page's background.
void ExpectDrawn(const testing_support::BrowserPage::Image& img) {
    std::set<uint32_t> colours;
    size_t dark = 0;
    for (int y = 0; y < img.height; y += 4)
        for (int x = 0; x < img.width; x += 4) {
            const uint8_t* p = img.At(x, y);
            colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            dark += p[0] + p[1] + p[2] < 30;
        }
    EXPECT_GT(colours.size(), 100u) << "the screen looks blank";
    EXPECT_LT(dark, size_t(img.width / 4 * img.height / 4) / 2);
}

// Pixels of the save line's red in the band at the top of the screen (the start screen's sky
// there is pale pink).
size_t RedAtTheTop(const testing_support::BrowserPage::Image& img) {
    size_t red = 0;
    for (int y = 0; y < img.height / 12; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.At(x, y);
            red += p[0] > 180 && p[1] < 120 && p[2] < 120;
        }
    return red;
}

class WebGame : public testing_support::WebGameFixture {
protected:
    // The page's query for a plain run: no service worker (each test serves its own folder on a
    // fresh profile), events to the collector beside the page, sent soon.
    static std::string Query(const std::string& more = "") {
        return "sw=0&eventsUrl=/events&eventsBatchWait=300" + (more.empty() ? "" : "&" + more);
    }
    // Waits until the page has run `n` more frames (real time, bounded).
    void RunFrames(int n) {
        const int now = page->Eval("window.tapstory.frames").get<int>();
        ASSERT_TRUE(page->WaitFor("window.tapstory.frames >= " + std::to_string(now + n), 30s)) << Diagnostics();
    }
    bool HasLine(const std::string& start) {
        return page->Eval("window.tapstory.lines.some(l => l.startsWith(" + json(start).dump() + "))").get<bool>();
    }
};

// The start screen in the first frames; a tap on it pulses (medium, 20 ms) and starts the level;
// with vibration off in the store, the same tap starts the level without a pulse.
TEST_F(WebGame, StartScreenThenATapVibratesOnlyWithVibrationOn) {
    Serve(testing_support::WebBuildDir(), kDate);
    OpenGame(Query());
    ASSERT_TRUE(page->WaitFor("window.tapstory.game === 'start'", 10s)) << Diagnostics();
    RunFrames(10);
    auto img = page->Screenshot(testing_support::SourcePath("build/screenshots/web_start_390x844.png"));
    ASSERT_EQ(img.width, 390);
    ASSERT_EQ(img.height, 844);
    ExpectDrawn(img);
    // A tablet's shape: the canvas follows the new size.
    page->Resize(768, 1024);
    ASSERT_TRUE(page->WaitFor("window.tapstory.width === 768 && window.tapstory.height === 1024", 10s)) << Diagnostics();
    RunFrames(5);
    auto tablet = page->Screenshot(testing_support::SourcePath("build/screenshots/web_start_768x1024.png"));
    ASSERT_EQ(tablet.width, 768);
    ExpectDrawn(tablet);
    page->Resize(390, 844);
    ASSERT_TRUE(page->WaitFor("window.tapstory.width === 390", 10s)) << Diagnostics();
    RunFrames(5);

    page->Tap(195, 500);
    ASSERT_TRUE(page->WaitFor("window.tapstory.game !== 'start'", 10s)) << Diagnostics();
    EXPECT_EQ(page->Eval("window.__vibrations"), json::parse("[20]"));

    // The store reaches IndexedDB asynchronously: give it frames and a moment before the reload.
    page->Eval("window.tapstory.setPref('isVibration', '0')");
    RunFrames(10);
    std::this_thread::sleep_for(1s);
    page->Open(Url(Query()));
    ASSERT_TRUE(page->WaitFor("window.tapstory.game === 'start'", 30s)) << Diagnostics();
    EXPECT_EQ(page->Eval("window.tapstory.pref('isVibration')"), "0");
    page->Tap(195, 500);
    ASSERT_TRUE(page->WaitFor("window.tapstory.game !== 'start'", 10s)) << Diagnostics();
    RunFrames(5);
    EXPECT_EQ(page->Eval("window.__vibrations"), json::array()) << "vibration is off";
}

// The browser refuses to keep the progress: the save's IndexedDB database cannot be opened (a
// version this page does not know stands for a browser that says no). One line on the screen
// says so and the values stay in memory; once the database can be made again, the next try
// (every few seconds) writes what the run holds, and a reload finds it.
TEST_F(WebGame, RefusedStorageShowsTheLineAndKeepsTheProgressInMemory) {
    Serve(testing_support::WebBuildDir(), kDate);
    page->Open(server->Url("/manifest.webmanifest"));
    ASSERT_EQ(page->Eval("new Promise(done => { const r = indexedDB.open('/save', 1000);"
                         " r.onsuccess = () => { r.result.close(); done(true); }; r.onerror = () => done(false); })"),
              true);
    OpenGame(Query());
    ASSERT_TRUE(page->WaitFor("window.tapstory.game === 'start'", 30s)) << Diagnostics();
    EXPECT_TRUE(HasLine("warning: storage: the browser refuses to keep data for this page")) << Diagnostics();

    page->Eval("window.tapstory.setPref('money', '4242')");
    ASSERT_TRUE(page->WaitFor("window.tapstory.notSaving === 1", 15s)) << Diagnostics();
    RunFrames(3);
    EXPECT_GT(RedAtTheTop(page->Screenshot(testing_support::SourcePath("build/screenshots/web_not_saving_390x844.png"))), 200u)
        << "no line on the screen";
    EXPECT_EQ(page->Eval("window.tapstory.pref('money')"), "4242");

    page->Eval("new Promise(done => { const r = indexedDB.deleteDatabase('/save'); r.onsuccess = r.onerror = () => done(true); })");
    ASSERT_TRUE(page->WaitFor("window.tapstory.notSaving === 0", 20s)) << Diagnostics();
    RunFrames(10);
    EXPECT_EQ(RedAtTheTop(page->Screenshot()), 0u);
    OpenGame(Query());
    ASSERT_TRUE(page->WaitFor("window.tapstory.game === 'start'", 30s)) << Diagnostics();
    EXPECT_EQ(page->Eval("window.tapstory.pref('money')"), "4242");
    EXPECT_EQ(page->Eval("window.tapstory.balance"), 4242);
}

// A whole level by touch: the bot only advises (autoplay=touch) and each press and release is
// a real touch event from here. Then a reload finds the same balance and level, the roulette's
// stamp is the one the desktop takes from the same Date, and every event of both runs reaches
// the collector, each under an id of its own.
TEST_F(WebGame, ALevelPlayedByTouchIsKeptAcrossAReload) {
    Serve(testing_support::WebBuildDir(), kDate);
    OpenGame(Query("autoplay=touch&levels=1&levelsOnly=1&seed=1"));
    int seen = 0, touches = 0;
    const auto until = std::chrono::steady_clock::now() + 180s;
    while (!HasLine("level 1: ")) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "no level line within 180 s\n" << Diagnostics();
        json a = page->Eval("window.tapstory.advice || null");
        if (a.is_object() && a.value("seq", 0) > seen) {
            seen = a["seq"].get<int>();
            if (a["down"].get<bool>()) page->TouchDown(a["x"].get<double>(), a["y"].get<double>());
            else page->TouchUp();
            ++touches;
        } else {
            std::this_thread::sleep_for(5ms);
        }
    }
    EXPECT_TRUE(HasLine("level 1: happy, balance 800")) << Diagnostics();
    EXPECT_GE(touches, 8) << "start, the cut, a finger, the push, the answer and the reward, each pressed and released";
    const json before = page->Eval("({balance: window.tapstory.balance, level: window.tapstory.level})");
    EXPECT_EQ(before, json::parse(R"({"balance": 800, "level": 2})"));
    RunFrames(30);  // the reward's frame is committed and synced

    OpenGame(Query());
    ASSERT_TRUE(page->WaitFor("window.tapstory.game === 'start'", 30s)) << Diagnostics();
    EXPECT_EQ(page->Eval("({balance: window.tapstory.balance, level: window.tapstory.level})"), before);

    // The desktop program, asking the same server, stores the same stamp.
    const fs::path desk = dir / "desktop";
    fs::create_directories(desk);
    // Frames enough for the time request to come back on a loaded machine.
    auto r = testing_support::RunProgram({"--headless", "--frames", "20000", "--net-time-url", server->Url("/"), "--save-dir", desk.string(),
                                          "--content", testing_support::SourcePath("content")},
                                         dir / "desktop.err");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(Stored(desk, "FreeSpin").has_value()) << r.err;
    EXPECT_EQ(page->Eval("window.tapstory.pref('FreeSpin')"), *Stored(desk, "FreeSpin"));

    // Navigating away hides the page: what is left goes with keepalive.
    const std::vector<std::string> logged = Ids(page->Eval("window.tapstory.eventLog()").get<std::string>());
    ASSERT_FALSE(logged.empty());
    page->Open("about:blank");
    const std::set<std::string> want(logged.begin(), logged.end());
    auto allThere = [&] {
        const auto got = collector.AcceptedIds();
        const std::set<std::string> have(got.begin(), got.end());
        return std::includes(have.begin(), have.end(), want.begin(), want.end());
    };
    EXPECT_TRUE(collector.WaitFor([&](const std::vector<std::string>&) { return allThere(); }, 20000))
        << logged.size() << " logged, " << collector.AcceptedIds().size() << " accepted";
    // An id stands for one event only. The batch in flight as a page goes may come again (its mark
    // moves only on an answer the page lived to see); the collector drops that by id.
    std::map<std::string, std::string> byId;
    for (auto& line : collector.Accepted()) {
        const std::string id = json::parse(line).value("id", "");
        auto [it, fresh] = byId.emplace(id, line);
        EXPECT_TRUE(fresh || it->second == line) << "the id " << id << " stands for two events:\n" << it->second << "\n" << line;
    }
    EXPECT_EQ(want.size(), logged.size()) << "the log holds an id twice";
}

// The bot with a fixed frame time and no drawing ends on the desktop's balance for the seed.
TEST_F(WebGame, BotInThePageEarnsWhatTheDesktopEarns) {
    const fs::path desk = dir / "desktop";
    fs::create_directories(desk);
    auto r = testing_support::RunProgram({"--headless", "--autoplay", "--levels", "3", "--seed", "1", "--save-dir", desk.string(), "--content",
                                          testing_support::SourcePath("content")},
                                         dir / "desktop.err");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.out.size(), 3u) << r.err;

    page->Open(Url("sw=0&autoplay=1&levels=3&seed=1&headless=1"));
    ASSERT_TRUE(page->WaitFor("window.tapstory && window.tapstory.done", 120s)) << Diagnostics();
    EXPECT_EQ(page->Eval("window.tapstory.exitCode"), 0) << Diagnostics();
    EXPECT_EQ(BotLines(), r.out) << Diagnostics();
}

// A missing or damaged data file: one message on the page naming the file. A Date header that
// does not parse: the warning, and no stamp.
TEST_F(WebGame, BadDataFileGivesOneMessageAndABadDateSetsNoStamp) {
    const fs::path copy = dir / "site";
    fs::copy(testing_support::WebBuildDir(), copy, fs::copy_options::recursive);
    const std::string data = (copy / "tapstory.data").string();
    const auto size = fs::file_size(data);
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* says;
    };
    const Case cases[] = {
        {"missing", [&] { fs::rename(data, data + ".away"); }, "missing"},
        {"cut short", [&] {
             fs::rename(data + ".away", data);
             fs::resize_file(data, size / 2);
         },
         "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        Serve(copy, kDate);
        page->Open(Url(Query()));
        ASSERT_TRUE(page->WaitFor("window.tapstory && window.tapstory.state === 'error'", 30s)) << Diagnostics();
        const std::string error = page->Eval("window.tapstory.error").get<std::string>();
        EXPECT_NE(error.find("tapstory.data"), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        const json shown = page->Eval(
            "(() => { const e = document.getElementById('tapstory-error');"
            " return e ? {text: e.innerText, shown: e.getClientRects().length > 0} : null; })()");
        ASSERT_TRUE(shown.is_object()) << Diagnostics();
        EXPECT_EQ(shown["text"], error);
        EXPECT_TRUE(shown["shown"].get<bool>());
    }

    Serve(testing_support::WebBuildDir(), "not a date");
    OpenGame(Query());
    ASSERT_TRUE(page->WaitFor("window.tapstory.lines.some(l => l.includes(\"has a Date header that does not parse: 'not a date'\"))", 30s))
        << Diagnostics();
    RunFrames(30);
    EXPECT_TRUE(page->Eval("window.tapstory.pref('FreeSpin')").is_null());
}

}  // namespace
