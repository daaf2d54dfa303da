/*
 * Drives HttpClient against local test servers while the test itself runs the engine's frames one
 * by one. Fetch sends a request and runs frames until its call is done; other tests take the
 * answer through a routine or a callback and check in which frame, and after how many updates, it
 * came. FramesUntil also records the longest frame, which shows whether network waits leak into
 * the frame loop. The later tests destroy the owners or the whole engine while requests are still
 * open. URL checking is tested alone at the end, without an engine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Probe.h"
#include "engine/platform/http/HttpClient.h"
#include "engine/routines/Routine.h"
#include "support/HttpTestServer.h"
#include "support/TestEngine.h"

using namespace std::chrono_literals;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using testing_support::HttpTestServer;
using testing_support::SilentServer;

namespace {

// The Probe's counter goes up with each update, so comparing it with the frame count tells whether
// code ran before or after the update of a frame.
class HttpClientTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        owner = AddNode("Owner")->AddScript<Probe>();
    }
    // Frames at about their usual pace until pred holds or the wall-clock limit passes; the
    // longest frame is kept, to show that no frame waits on the network.
    bool FramesUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 5000ms) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            auto t0 = std::chrono::steady_clock::now();
            eng->RunFrame();
            // Only RunFrame is timed; the predicate and the 1 ms sleep below stay out of the
            // figure.
            longestFrame = std::max(longestFrame, std::chrono::steady_clock::now() - t0);
            // Checked after the frame, so within the limit at least one frame runs even when pred
            // already holds.
            if (pred()) return true;
            std::this_thread::sleep_for(1ms);
        }
        // Asked once more, since the condition may have come true during the last sleep.
        return pred();
    }
    HttpResponse Fetch(HttpRequest r) {
        // Copied before r is moved from, because the failure message still needs the URL.
        const std::string url = r.url;
        auto call = HttpClient::Current().Send(std::move(r));
        // An ASSERT cannot be used in a function that returns a value. After a time-out the
        // response is returned as it stands, so callers still have to check it.
        EXPECT_TRUE(FramesUntil([&] { return call->done(); })) << "no answer from " << url;
        return call->response();
    }

    Probe* owner = nullptr;
    // Starts at zero for each test and only grows, over all FramesUntil calls of that test.
    std::chrono::steady_clock::duration longestFrame{};
};

TEST_F(HttpClientTest, GetGivesStatusHeadersWhateverTheirCaseAndBody) {
    HttpTestServer server;
    server->Get("/", [](const httplib::Request&, httplib::Response& res) {
        // The value has colons of its own, so a header line split anywhere but at its first colon
        // would fail the comparison below.
        res.set_header("Date", "Tue, 15 Nov 1994 08:12:31 GMT");
        res.set_header("x-lower", "v");
        res.set_content("hello", "text/plain");
    });
    server->Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no", "text/plain");
    });
    server.Start();

    HttpResponse r = Fetch(HttpRequest::Get(server.Url()));
    // Stops here with the client's reason, since the checks below mean little without an answer.
    ASSERT_FALSE(r.networkError) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(r.body, "hello");
    // One header asked for in four spellings. The next check covers the other direction: sent in
    // lower case, asked for with capitals.
    for (const char* name : {"Date", "date", "DATE", "dAtE"}) EXPECT_EQ(r.headers.Get(name), "Tue, 15 Nov 1994 08:12:31 GMT") << name;
    EXPECT_EQ(r.headers.Get("X-Lower"), "v");
    EXPECT_FALSE(r.headers.Find("X-Absent").has_value());

    // An error status is an answer, not a network error.
    HttpResponse missing = Fetch(HttpRequest::Get(server.Url("/missing")));
    EXPECT_FALSE(missing.networkError);
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.succeeded());
    EXPECT_EQ(missing.body, "no");
}

TEST_F(HttpClientTest, PostSendsBodyAndHeaders) {
    HttpTestServer server;
    server->Post("/events", [](const httplib::Request& req, httplib::Response& res) {
        // Echoes content type, custom header and body, joined by bars, so one string comparison
        // covers all three.
        res.set_content(req.get_header_value("Content-Type") + "|" + req.get_header_value("X-Run") + "|" + req.body, "text/plain");
    });
    server.Start();
    // The line breaks inside and at the end of the body must arrive unchanged.
    HttpRequest r = HttpRequest::Post(server.Url("/events"), "{\"a\":1}\n{\"b\":2}\n", "application/x-ndjson");
    r.headers.emplace_back("X-Run", "42");
    HttpResponse got = Fetch(r);
    ASSERT_FALSE(got.networkError) << got.error;
    EXPECT_EQ(got.body, "application/x-ndjson|42|{\"a\":1}\n{\"b\":2}\n");
}

TEST_F(HttpClientTest, RedirectsAreFollowedUpToFive) {
    HttpTestServer target;
    target->Get("/final", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Date", "Wed, 01 Jan 2025 00:00:00 GMT");
        res.set_content("arrived", "text/plain");
    });
    target.Start();
    HttpTestServer hops;
    const std::string finalUrl = target.Url("/final");
    // /hop/N redirects N more times, the last one to the other server.
    hops->Get(R"(/hop/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        // From /hop/5 the path is 4, 3, 2, 1 and then the other server, which makes five
        // redirects. The steps between hops are relative locations and the last is an absolute
        // URL, so both forms are followed.
        int n = std::stoi(req.matches[1]);
        res.set_header("X-Hop", "yes");
        res.set_redirect(n <= 1 ? finalUrl : "/hop/" + std::to_string(n - 1));
    });
    hops.Start();

    HttpResponse r = Fetch(HttpRequest::Get(hops.Url("/hop/5")));
    ASSERT_FALSE(r.networkError) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "arrived");
    // The response carries the address that answered in the end, not the one requested.
    EXPECT_EQ(r.url, finalUrl);
    EXPECT_EQ(r.headers.Get("Date"), "Wed, 01 Jan 2025 00:00:00 GMT");
    EXPECT_FALSE(r.headers.Has("X-Hop")) << "headers of the redirects must not leak into the answer";

    // One hop more needs a sixth redirect. That ends as a network error, and the last redirect is
    // not handed out as the answer.
    HttpResponse tooMany = Fetch(HttpRequest::Get(hops.Url("/hop/6")));
    EXPECT_TRUE(tooMany.networkError);
    EXPECT_NE(tooMany.error.find("redirect"), std::string::npos) << tooMany.error;
}

TEST_F(HttpClientTest, NetworkErrorsNameTheirReason) {
    struct Case {
        const char* name;
        std::string url;
        const char* reasonPart;
    };
    // The first case has a valid URL and fails on connecting; the other two fail on the form of
    // the URL. All of them still complete as a call whose status is 0, so callers have one way to
    // see failure.
    const int refused = testing_support::RefusingPort();
    for (const Case& c :
         {Case{"refused", "http://127.0.0.1:" + std::to_string(refused) + "/", "connect"},
          Case{"not http", "ftp://127.0.0.1/", "not an http or https URL"}, Case{"no scheme", "127.0.0.1/", "not an http or https URL"}}) {
        HttpResponse r = Fetch(HttpRequest::Get(c.url));
        EXPECT_TRUE(r.networkError) << c.name;
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_NE(r.error.find(c.reasonPart), std::string::npos) << c.name << ": " << r.error;
    }
}

TEST_F(HttpClientTest, SelfSignedCertificateIsRejected) {
    std::string cert, key;
    ASSERT_TRUE(testing_support::MakeSelfSignedCert(saveDir, cert, key)) << "openssl could not make a certificate";
    HttpTestServer server(cert, key);
    bool served = false;
    server->Get("/", [&](const httplib::Request&, httplib::Response& res) {
        served = true;
        res.set_content("should never be read", "text/plain");
    });
    server.Start();
    HttpResponse r = Fetch(HttpRequest::Get(server.Url("/", "https")));
    EXPECT_TRUE(r.networkError);
    EXPECT_TRUE(r.body.empty());
    EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
    // The handler never ran, so the connection was given up before the request was served, not
    // after an answer had been read.
    EXPECT_FALSE(served);
}

TEST_F(HttpClientTest, BodyIsCappedAtOneMebibyte) {
    HttpTestServer server;
    server->Get("/big", [](const httplib::Request&, httplib::Response& res) {
        // 4096 bytes over the cap. The surplus is cut off and flagged, yet the answer keeps its
        // status 200 and is no network error.
        res.set_content(std::string(HttpResponse::kMaxBody + 4096, 'x'), "application/octet-stream");
    });
    server->Get("/exact", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(HttpResponse::kMaxBody, 'y'), "application/octet-stream");
    });
    server.Start();
    HttpResponse big = Fetch(HttpRequest::Get(server.Url("/big")));
    EXPECT_FALSE(big.networkError) << big.error;
    EXPECT_EQ(big.status, 200);
    EXPECT_EQ(big.body.size(), HttpResponse::kMaxBody);
    EXPECT_TRUE(big.bodyTruncated);
    // The boundary case: a body of exactly kMaxBody bytes is complete, so the flag must depend on
    // bytes beyond the cap and not on reaching it.
    HttpResponse exact = Fetch(HttpRequest::Get(server.Url("/exact")));
    EXPECT_EQ(exact.body.size(), HttpResponse::kMaxBody);
    EXPECT_FALSE(exact.bodyTruncated);
}

TEST_F(HttpClientTest, SilentServerTimesOutWhileFramesKeepTheirPace) {
    SilentServer silent;
    HttpRequest r = HttpRequest::Get(silent.Url());
    // Far below the 5 s limit of FramesUntil, so the request's own time-out ends the wait. It is
    // also four times the 100 ms allowed to a frame, so a frame that blocked for the whole wait
    // would show.
    r.timeout = 400ms;
    auto t0 = std::chrono::steady_clock::now();
    HttpResponse got = Fetch(r);
    auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_TRUE(got.networkError);
    // Without its first letter the word matches both "Timeout" and "timeout".
    EXPECT_NE(got.error.find("imeout"), std::string::npos) << got.error;
    // Slightly less than the 400 ms asked for, to leave room for timer rounding. An error that
    // came at once, such as a refused connection, would fail here.
    EXPECT_GE(took, 350ms);
    // The wait was the server's, never a frame's.
    EXPECT_LT(longestFrame, 100ms);
}

// Leaves one trace entry when the request is sent and one when the answer arrives. The coroutine
// stores url as a reference, and callers may pass a temporary that lasts only through the
// StartRoutine call, so url must not be read after the co_await. What trace and probe point to has
// to outlive the routine.
engine::Routine AwaitOnce(const std::string& url, std::vector<std::string>* trace, Probe* probe) {
    trace->push_back("sent@" + std::to_string(engine::Time::frameCount()));
    HttpResponse r = co_await HttpClient::Request(HttpRequest::Get(url));
    // Resumes in the routine step: this frame's update has already run.
    trace->push_back("resumed@" + std::to_string(engine::Time::frameCount()) + " updates=" + std::to_string(probe->counter) + " " +
                     std::to_string(r.status) + " " + r.body);
}

TEST_F(HttpClientTest, AwaitingRoutineResumesOnTheMainThreadInALaterFrame) {
    HttpTestServer server;
    server->Get("/", [&](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server.Start();
    Frames(1);
    std::vector<std::string> trace;
    const auto mainThread = std::this_thread::get_id();
    std::thread::id resumedOn;
    // Everything comes in as a parameter because parameters are copied into the coroutine's frame.
    // Captures would live in the lambda object, a temporary that is gone when this statement ends,
    // while the routine still runs.
    engine::StartRoutine(*owner, [](const std::string url, std::vector<std::string>* t, Probe* p, std::thread::id* on) -> engine::Routine {
        co_await AwaitOnce(url, t, p);
        *on = std::this_thread::get_id();
    }(server.Url(), &trace, owner, &resumedOn));
    // The first entry is there already: StartRoutine runs the routine up to its first wait, still
    // in frame 1.
    ASSERT_EQ(trace, std::vector<std::string>{"sent@1"});
    // An ASSERT, because trace[1] is read below.
    ASSERT_TRUE(FramesUntil([&] { return trace.size() == 2; }));
    // FramesUntil returns right after the frame that met the condition, so this is still the frame
    // of the resumption. Resumed in frame 7, the entry reads "resumed@7 updates=7 200 ok"; before
    // that frame's update it would say updates=6.
    const uint64_t f = eng->time().frameCount;
    EXPECT_EQ(trace[1], "resumed@" + std::to_string(f) + " updates=" + std::to_string(f) + " 200 ok");
    EXPECT_GT(f, 1u);
    EXPECT_EQ(resumedOn, mainThread);
}

TEST_F(HttpClientTest, OwnerDestroyedCompletesIntoNothing) {
    // The server holds its answer until the owner is gone.
    std::atomic<bool> release{false};
    std::atomic<int> served{0};
    // Declared after release and served, which its handler uses from the server's side, so it is
    // destroyed before them.
    HttpTestServer server;
    server->Get("/", [&](const httplib::Request&, httplib::Response& res) {
        while (!release) std::this_thread::sleep_for(1ms);
        ++served;
        res.set_content("late", "text/plain");
    });
    server.Start();
    Frames(1);
    std::vector<std::string> trace;
    engine::StartRoutine(*owner, AwaitOnce(server.Url(), &trace, owner));
    Probe* other = AddNode("Other")->AddScript<Probe>();
    bool callbackRan = false;
    // Passing other as owner ties the callback to that node, just as the routine above is tied to
    // owner.
    HttpClient::Current().Send(HttpRequest::Get(server.Url()), *other, [&](const HttpResponse&) { callbackRan = true; });
    Frames(2);
    EXPECT_EQ(HttpClient::Current().inFlight(), 2u);
    engine::Destroy(&owner->node());
    engine::Destroy(&other->node());
    Frames(1);
    // The routine's end dropped its transfer at once; the callback's waits for its answer.
    EXPECT_EQ(HttpClient::Current().inFlight(), 1u);
    release = true;
    // The held answers now come in. The three frames after that give a wrongly kept routine or
    // callback the chance to run before the checks.
    FramesUntil([&] { return HttpClient::Current().inFlight() == 0; });
    Frames(3);
    EXPECT_EQ(trace, std::vector<std::string>{"sent@1"});
    EXPECT_FALSE(callbackRan);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "")) << log.Dump();
}

TEST_F(HttpClientTest, CallbackRunsInTheRoutineStepWithTheAnswer) {
    HttpTestServer server;
    server->Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("cb", "text/plain"); });
    server.Start();
    std::string got;
    uint64_t ranIn = 0;
    // No counter value equals -1, so this cannot pass for a real reading.
    int updatesThen = -1;
    HttpClient::Current().Send(HttpRequest::Get(server.Url()), [&](const HttpResponse& r) {
        got = r.body;
        ranIn = eng->time().frameCount;
        updatesThen = owner->counter;
    });
    ASSERT_TRUE(FramesUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, "cb");
    // A callback run in frame 5 must see a counter of 5; a 4 would mean that it ran before the
    // update.
    EXPECT_EQ(static_cast<uint64_t>(updatesThen), ranIn);
}

TEST_F(HttpClientTest, QuitWithRequestsInFlightDoesNotWaitForThem) {
    SilentServer silent;
    std::vector<std::string> trace;
    engine::StartRoutine(*owner, AwaitOnce(silent.Url(), &trace, owner));
    bool callbackRan = false;
    HttpClient::Current().Send(HttpRequest::Get(silent.Url()), [&](const HttpResponse&) { callbackRan = true; });
    // The predicate never holds, so this simply runs frames for 100 ms and lets both requests get
    // under way.
    FramesUntil([] { return false; }, 100ms);
    auto t0 = std::chrono::steady_clock::now();
    eng->PostQuit();
    eng->RunFrame();
    eng->DeliverQuit();
    // Destroying the engine belongs to the timed part, as a wait for open requests could hide
    // there too.
    eng.reset();
    auto took = std::chrono::steady_clock::now() - t0;
    // The benchmark measures the real figure; here only that the 10 s time-out was not awaited.
    EXPECT_LT(took, 1s);
    EXPECT_FALSE(callbackRan);
    // Only the "sent" entry: the routine ended without being resumed.
    EXPECT_EQ(trace.size(), 1u);
}

TEST_F(HttpClientTest, NameResolutionThatNeverEndsStallsNoFrameAndNoQuit) {
    // Worse than a silent name server: the worker itself is held inside name resolution.
    std::atomic<bool> release{false}, entered{false};
    // The hook holds references to two locals of this test, so the worker inside it has to end
    // before the test returns.
    HttpClient::SetResolveHookForTests([&] {
        entered = true;
        while (!release) std::this_thread::sleep_for(1ms);
    });
    SilentServer silent;
    std::vector<std::string> trace;
    engine::StartRoutine(*owner, AwaitOnce(silent.Url(), &trace, owner));
    EXPECT_FALSE(FramesUntil([] { return false; }, 300ms));
    // Proves that the worker really was inside the hook, without which the timings below would
    // show nothing.
    EXPECT_TRUE(entered);
    EXPECT_LT(longestFrame, 100ms);
    auto t0 = std::chrono::steady_clock::now();
    eng->DeliverQuit();
    eng.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    EXPECT_EQ(trace.size(), 1u);
    // The worker left behind ends once the resolution returns.
    release = true;
    // Waits for the worker, since it still reads release, but for 5 s at most so that a stuck
    // worker fails the test instead of hanging it.
    auto end = std::chrono::steady_clock::now() + 5s;
    while (HttpClient::LiveWorkers() > 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(HttpClient::LiveWorkers(), 0);
}

TEST(HttpUrl, OnlyAbsoluteHttpAndHttpsUrlsPass) {
    struct Case {
        const char* url;
        bool ok;
    };
    for (Case c : {Case{"https://example.org/", true}, Case{"http://127.0.0.1:8080/time", true}, Case{"HTTPS://EXAMPLE.ORG", true},
                   Case{"https://[::1]:443/", true}, Case{"ftp://example.org/", false}, Case{"file:///etc/passwd", false},
                   Case{"example.org", false}, Case{"", false}, Case{"https://", false}, Case{"http:// spaced.org/", false},
                   Case{"javascript:alert(1)", false}})
        EXPECT_EQ(HttpClient::IsHttpUrl(c.url), c.ok) << c.url;
}

}  // namespace
