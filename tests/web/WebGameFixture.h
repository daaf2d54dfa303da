#pragma once
// The web build (build/web/dist, made by scripts/build-web.sh) served by the local server on
// 127.0.0.1 with a Date the test sets and the event collector at /events, and one headless
// chromium tab on it as a 390 x 844 phone. navigator.vibrate is wrapped to count its calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "apps/webserve/WebServer.h"
#include "support/BrowserPage.h"
#include "support/Chromium.h"
#include "support/EventCollector.h"
#include "support/TestEngine.h"

namespace testing_support {

inline std::filesystem::path WebBuildDir() { return SourcePath("build/web/dist"); }

class WebGameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(WebBuildDir() / "index.html"))
            << "no web build in " << WebBuildDir() << ": run scripts/build-web.sh (test.sh does)";
        dir = MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        Serve(WebBuildDir());
        browser = std::make_unique<Chromium>(dir / "profile", dir / "chromium.log");
        page = std::make_unique<BrowserPage>(*browser);
        page->AddInitScript(
            "window.__vibrations = [];"
            "navigator.vibrate = p => { window.__vibrations.push(p); return true; };");
    }
    void TearDown() override {
        page.reset();
        browser.reset();
        server.reset();
        std::filesystem::remove_all(dir);
    }

    // (Re)starts the server on `root`, on the same port as before if there was one (the page's
    // storage belongs to its origin).
    void Serve(const std::filesystem::path& root, std::optional<std::string> date = std::nullopt) {
        const int port = server ? server->port() : 0;
        server.reset();
        webserve::WebServer::Settings s;
        s.root = root;
        s.port = port;
        s.date = date;
        s.eventsPath = "/events";
        s.onEvents = [this](const httplib::Request& req) { return collector.Receive(req); };
        server = std::make_unique<webserve::WebServer>(s);
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
    }
    std::string Url(const std::string& query = "") const { return server->Url("/index.html" + (query.empty() ? "" : "?" + query)); }

    // Opens the page and waits for its first drawn frame.
    void OpenGame(const std::string& query = "", std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        page->Open(Url(query));
        ASSERT_TRUE(page->WaitFor("window.tapstory && (window.tapstory.firstFrame !== null || window.tapstory.error)", timeout))
            << Diagnostics();
        ASSERT_TRUE(page->Eval("window.tapstory.error").is_null()) << Diagnostics();
    }
    // The bot's per-level lines the page printed, in order.
    std::vector<std::string> BotLines() const {
        std::vector<std::string> out;
        for (auto& l : page->Eval("window.tapstory.lines.filter(l => l.startsWith('level '))")) out.push_back(l.get<std::string>());
        return out;
    }
    std::string Diagnostics() const {
        std::string text = "page state: ";
        try {
            text += page->Eval("JSON.stringify(window.tapstory || null)").dump();
        } catch (const std::exception& e) {
            text += e.what();
        }
        text += "\nconsole:\n";
        for (auto& l : page->Console()) text += "  " + l + "\n";
        return text;
    }

    std::filesystem::path dir;
    EventCollector collector;
    std::unique_ptr<webserve::WebServer> server;
    std::unique_ptr<Chromium> browser;
    std::unique_ptr<BrowserPage> page;
};

}  // namespace testing_support
