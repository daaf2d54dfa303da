// The browser harness on a page of its own (tests/fixtures/web): headless chromium draws a WebGL 2
// canvas that a screenshot reads back, touch events reach the page, a wrapped navigator.vibrate
// counts calls, the page reads its origin's Date header, and a keepalive batch sent as the page
// hides reaches the local collector. The game's own page is tested the same way in WebGameTest.
#include <gtest/gtest.h>

#include "apps/webserve/WebServer.h"
#include "support/BrowserPage.h"
#include "support/Chromium.h"
#include "support/EventCollector.h"
#include "support/TestEngine.h"

namespace {

using namespace std::chrono_literals;

TEST(BrowserHarness, DrawsTouchesVibratesAndReachesTheServer) {
    const auto dir = testing_support::MakeTempDir("browser-harness");
    testing_support::EventCollector collector;
    webserve::WebServer::Settings s;
    s.root = testing_support::SourcePath("tests/fixtures/web");
    s.port = 0;
    s.date = "Mon, 01 Jan 2024 12:00:00 GMT";
    s.eventsPath = "/events";
    s.onEvents = [&](const httplib::Request& req) { return collector.Receive(req); };
    webserve::WebServer server(s);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;

    testing_support::Chromium browser(dir / "profile", dir / "chromium.log");
    testing_support::BrowserPage page(browser);
    page.AddInitScript("window.__vibrations = []; navigator.vibrate = p => { window.__vibrations.push(p); return true; };");
    page.Open(server.Url("/index.html"));
    ASSERT_TRUE(page.WaitFor("window.tapstory.firstFrame !== null && window.tapstory.date !== null", 30s)) << page.Eval("window.tapstory").dump();
    EXPECT_EQ(page.Eval("window.tapstory.date"), "Mon, 01 Jan 2024 12:00:00 GMT");

    auto img = page.Screenshot(testing_support::SourcePath("build/screenshots/browser_harness.png"));
    ASSERT_EQ(img.width, 390);
    ASSERT_EQ(img.height, 844);
    // Top half blue (0.2, 0.4, 0.8), bottom half yellow: GL's origin is the bottom left.
    EXPECT_NEAR(img.At(195, 100)[2], 204, 3);
    EXPECT_NEAR(img.At(195, 700)[0], 255, 3);
    EXPECT_NEAR(img.At(195, 700)[2], 0, 3);

    page.Tap(195, 400);
    page.Tap(100, 200);
    ASSERT_TRUE(page.WaitFor("window.tapstory.taps === 2", 15s));
    EXPECT_EQ(page.Eval("window.__vibrations"), nlohmann::json::parse("[10, 10]"));

    // A navigation hides the page: its last batch goes with keepalive.
    page.Open("about:blank");
    EXPECT_TRUE(collector.WaitFor([](auto& lines) { return lines.size() == 1; }, 15000));
    EXPECT_EQ(collector.AcceptedIds(), std::vector<std::string>{"hidden-2"});
    EXPECT_EQ(collector.ContentTypes(), std::vector<std::string>{"application/x-ndjson"});
    std::filesystem::remove_all(dir);
}

}  // namespace
