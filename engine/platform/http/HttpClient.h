#pragma once
// HTTP for the game: GET and POST over libcurl, all transfers on one worker thread that drives
// a multi handle, so no frame ever waits on the network (DNS included). TLS peers are always
// verified against the system's certificate store. At most 5 redirects, to http or https only.
// Answers are handed to the main thread at the start of a frame and delivered in its routine
// step (see HttpCall). Quitting, or ending the engine, with transfers in flight drops them and
// stops the worker within 100 ms.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/System.h"
#include "engine/platform/http/HttpCall.h"
#include "engine/platform/http/HttpRequest.h"

namespace engine {

class HttpClient : public System {
public:
    static constexpr int kMaxRedirects = 5;

    explicit HttpClient(Engine& e);
    ~HttpClient() override;
    static HttpClient& Current();

    // Starts a transfer. onComplete (optional) runs on the main thread with the answer; with an
    // owner it runs only while that script is alive.
    std::shared_ptr<HttpCall> Send(HttpRequest request, std::function<void(const HttpResponse&)> onComplete = {});
    std::shared_ptr<HttpCall> Send(HttpRequest request, Script& owner, std::function<void(const HttpResponse&)> onComplete);
    // For co_await in a routine.
    static HttpCall::Awaiter Request(HttpRequest request) { return HttpCall::Awaiter(Current().Send(std::move(request))); }

    size_t inFlight() const { return calls_.size(); }
    // Drops every transfer and ends the worker; waits at most `limit` for it (the worker is
    // left to finish on its own after that). Also done on quit and by the destructor.
    void Shutdown(std::chrono::milliseconds limit = std::chrono::milliseconds(100));

    // Tests: runs on the worker before each later request resolves its host name; a hook that
    // blocks stands for a name server that never answers. Cleared with every new engine.
    static void SetResolveHookForTests(std::function<void()> hook);
    // Worker threads still running, in this process (a worker left behind by a stuck quit ends later).
    static int LiveWorkers();

    // True for an absolute http:// or https:// URL with a host.
    static bool IsHttpUrl(std::string_view url);

    void RunPhase(Phase p) override;
    void OnAppQuit() override { Shutdown(); }

    struct Shared;

private:
    using Answers = std::vector<std::pair<uint64_t, HttpResponse>>;
    // Takes the answers that arrived since the last frame (each build its own way) and hands
    // them to their calls; their callbacks run in the routine step.
    void Deliver();
    void Hand(Answers& done);
    void EnsureWorker();

    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    std::unordered_map<uint64_t, std::shared_ptr<HttpCall>> calls_;
    std::vector<std::shared_ptr<HttpCall>> callbacks_;
    uint64_t nextId_ = 1;
    bool workerStarted_ = false;
    bool shutDown_ = false;
};

}  // namespace engine
