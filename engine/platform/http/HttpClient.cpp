/*
 * Runs HTTP transfers on one worker thread and hands the answers back to the main thread. Send
 * queues a Transfer in the Shared state and wakes the worker, which drives it through a libcurl
 * multi handle and queues the response; Deliver collects the finished responses and passes them to
 * Hand. The mutex in Shared guards the queues between the two threads, while calls_ is used
 * without a lock and so belongs to the main thread. Shutdown cancels what is pending and waits a
 * limited time for the worker to end.
 */
#include "engine/platform/http/HttpClient.h"

#include <curl/curl.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"

namespace engine {

ENGINE_SYSTEM(HttpClient, 50);
ENGINE_ON_RESET({ HttpClient::SetResolveHookForTests(nullptr); });

namespace {
HttpClient* g_client = nullptr;
// Send copies it into each Transfer, so the worker does not read this global while the main thread
// may be replacing it.
std::function<void()> g_resolveHook;
// Counts running worker threads, including one that Shutdown detached and that has not ended yet.
std::atomic<int> g_liveWorkers{0};

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One transfer, owned by the worker thread from submission to completion.
struct Transfer {
    uint64_t id = 0;
    HttpRequest request;
    HttpResponse response;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::function<void()> resolveHook;

    // libcurl uses the list without copying it, so the easy handle must be cleaned up first; the
    // worker's drop does that before the Transfer is erased.
    ~Transfer() {
        if (headerList) curl_slist_free_all(headerList);
    }
};

// The body never grows past kMaxBody, so the subtraction cannot wrap. With 10 bytes of room and a
// chunk of 16, 10 are kept and the return of 0 makes libcurl end with CURLE_WRITE_ERROR, which
// Finish accepts because bodyTruncated is set.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string& body = t->response.body;
    const size_t room = HttpResponse::kMaxBody - body.size();
    if (n > room) {
        body.append(data, room);
        t->response.bodyTruncated = true;
        return 0;  // ends the transfer; the status and headers already arrived
    }
    body.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    // Each response of a redirect chain (and a 100 Continue) starts with its status line;
    // only the last response's headers are kept.
    if (line.starts_with("HTTP/")) t->response.headers.Clear();
    else t->response.headers.AddLine(line);
    return n;
}

// libcurl keeps raw pointers to the Transfer, its error buffer and its body, so the Transfer must
// not move or die while the handle lives. It is held by unique_ptr, so moving it between
// containers leaves its address unchanged.
void Configure(Transfer& t) {
    CURL* e = t.easy;
    const HttpRequest& r = t.request;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    // Keeps libcurl from using signals for timeouts, which would affect the whole process from a
    // worker thread.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Let a transfer still resolving a name be dropped at once instead of joining its resolver.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    if (t.resolveHook) {
        curl_easy_setopt(
            e, CURLOPT_RESOLVER_START_FUNCTION, +[](void*, void*, void* user) -> int {
                static_cast<Transfer*>(user)->resolveHook();
                return 0;
            });
        curl_easy_setopt(e, CURLOPT_RESOLVER_START_DATA, &t);
    }
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // IsHttpUrl checks only the first URL; this holds redirect targets to the same two schemes.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(HttpClient::kMaxRedirects));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.connectTimeout.count()));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeout.count()));
    curl_easy_setopt(e, CURLOPT_USERAGENT, "tapstory/1");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    // Any method other than exactly "POST" goes out as a GET, without the body.
    if (r.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // With the size given, a body containing zero bytes is sent whole instead of ending at the
        // first one.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.c_str());
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    for (auto& [name, value] : r.headers) t.headerList = curl_slist_append(t.headerList, (name + ": " + value).c_str());
    if (t.headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
}

// Must run before the easy handle is cleaned up, since the status and final URL are read from it.
// An HTTP error such as 404 is still an answer here; only a failed transfer sets networkError, and
// whatever had partly arrived is then discarded.
void Finish(Transfer& t, CURLcode code) {
    HttpResponse& r = t.response;
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && r.bodyTruncated)) {
        r.networkError = false;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
        char* url = nullptr;
        if (curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) r.url = url;
        return;
    }
    r.networkError = true;
    r.status = 0;
    r.headers.Clear();
    r.body.clear();
    r.error = curl_easy_strerror(code);
    if (t.errorBuffer[0]) r.error += std::string(": ") + t.errorBuffer;
}
}  // namespace

// What the main thread and the worker share. The worker holds its own reference, so that a
// worker that cannot stop in time may be left to end on its own.
struct HttpClient::Shared {
    std::mutex m;
    std::condition_variable ended;
    bool stop = false;
    bool finished = false;
    CURLM* multi = nullptr;  // worker-owned; the main thread only wakes it, under m
    // Send fills submitted and the cancel callback fills cancelled; the worker swaps both out. The
    // completed list goes the other way, to Deliver.
    std::vector<std::unique_ptr<Transfer>> submitted;
    std::vector<uint64_t> cancelled;
    std::vector<std::pair<uint64_t, HttpResponse>> completed;
    // Set together with completed under m, so Deliver can skip the lock in frames without an
    // answer.
    std::atomic<bool> hasCompleted{false};

    // Call with m held. Before the worker has created the handle there is nothing to wake, and no
    // request is lost: the worker reads the queues before its first poll.
    void Wake() {
        if (multi) curl_multi_wakeup(multi);
    }
};

namespace {
void RunWorker(std::shared_ptr<HttpClient::Shared> s) {
    // Counts down on either way out of the function.
    struct Live {
        Live() { ++g_liveWorkers; }
        ~Live() { --g_liveWorkers; }
    } live;
    // The library's and TLS's set-up cost milliseconds: paid here, never by a frame.
    GlobalInit();
    {
        std::lock_guard lock(s->m);
        s->multi = curl_multi_init();
        if (!s->multi) {
            for (auto& t : s->submitted) {
                t->response.error = "could not create the HTTP multi handle";
                s->completed.emplace_back(t->id, std::move(t->response));
            }
            s->submitted.clear();
            s->hasCompleted = true;
            s->finished = true;
            s->ended.notify_all();
            return;
        }
    }
    std::unordered_map<uint64_t, std::unique_ptr<Transfer>> active;
    // The handle has to leave the multi handle before it is cleaned up. The Transfer itself
    // remains until the caller erases it.
    auto drop = [&](Transfer& t) {
        curl_multi_remove_handle(s->multi, t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    };
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> incoming;
        std::vector<uint64_t> cancels;
        {
            std::lock_guard lock(s->m);
            if (s->stop) break;
            // Taking the queues by swap keeps the lock short: the main thread never waits for m
            // while a transfer is being driven.
            incoming.swap(s->submitted);
            cancels.swap(s->cancelled);
        }
        for (auto& t : incoming) {
            t->easy = curl_easy_init();
            if (!t->easy) {
                t->response.error = "could not create a transfer";
                std::lock_guard lock(s->m);
                s->completed.emplace_back(t->id, std::move(t->response));
                s->hasCompleted = true;
                continue;
            }
            Configure(*t);
            curl_multi_add_handle(s->multi, t->easy);
            active.emplace(t->id, std::move(t));
        }
        // Handled after the new requests, so one sent and cancelled within the same turn is found
        // and dropped. An id that is not found has already finished.
        for (uint64_t id : cancels) {
            auto it = active.find(id);
            if (it == active.end()) continue;
            drop(*it->second);
            active.erase(it);
        }
        int running = 0;
        curl_multi_perform(s->multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(s->multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            if (!t) continue;
            // The message and the handle are not valid after drop, and erase destroys the
            // Transfer, so the result, id and response are all taken out first.
            Finish(*t, msg->data.result);
            const uint64_t id = t->id;
            HttpResponse response = std::move(t->response);
            drop(*t);
            active.erase(id);
            std::lock_guard lock(s->m);
            s->completed.emplace_back(id, std::move(response));
            s->hasCompleted = true;
        }
        // Woken early by a new request, a cancel or the stop.
        curl_multi_poll(s->multi, nullptr, 0, 1000, nullptr);
    }
    // Transfers still running at the stop are dropped without an answer. They must be detached
    // before the multi handle is destroyed below.
    for (auto& [id, t] : active) drop(*t);
    active.clear();
    // Clearing multi under the lock keeps Wake from touching a destroyed handle; finished then
    // releases Shutdown if it is still waiting.
    std::lock_guard lock(s->m);
    curl_multi_cleanup(s->multi);
    s->multi = nullptr;
    s->finished = true;
    s->ended.notify_all();
}
}  // namespace

HttpClient::HttpClient(Engine&) : shared_(std::make_shared<Shared>()) { g_client = this; }

HttpClient::~HttpClient() {
    Shutdown();
    if (g_client == this) g_client = nullptr;
}

HttpClient& HttpClient::Current() {
    if (!g_client) throw std::logic_error("no HTTP client: no engine is running");
    return *g_client;
}

// The thread starts with the first valid request, so a run that sends none never has one. Shutdown
// reads the same flag to know whether there is a thread to end.
void HttpClient::EnsureWorker() {
    if (workerStarted_) return;
    workerStarted_ = true;
    worker_ = std::thread(RunWorker, shared_);
}

std::shared_ptr<HttpCall> HttpClient::Send(HttpRequest request, std::function<void(const HttpResponse&)> onComplete) {
    const uint64_t id = nextId_++;
    // A caller may keep the call longer than the client lives, so its cancel callback must not own
    // the shared state.
    std::weak_ptr<Shared> weak = shared_;
    auto call = std::make_shared<HttpCall>(id, [weak](uint64_t cancelId) {
        if (auto s = weak.lock()) {
            // Shared can outlive its client when a detached worker holds it, so calls_ is touched
            // only if the current client still owns this very state.
            if (g_client && g_client->shared_ == s) g_client->calls_.erase(cancelId);
            std::lock_guard lock(s->m);
            s->cancelled.push_back(cancelId);
            s->Wake();
        }
    });
    call->onComplete = std::move(onComplete);
    // After Shutdown the caller still gets a valid call, already cancelled and never queued.
    if (shutDown_) {
        call->cancelled_ = true;
        return call;
    }
    if (!IsHttpUrl(request.url)) {
        // Delivered like any answer, in the next frame, so callers have one path.
        HttpResponse r;
        r.error = "not an http or https URL: '" + request.url + "'";
        std::lock_guard lock(shared_->m);
        shared_->completed.emplace_back(id, std::move(r));
        shared_->hasCompleted = true;
        calls_.emplace(id, call);
        return call;
    }
    EnsureWorker();
    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->request = std::move(request);
    t->resolveHook = g_resolveHook;
    calls_.emplace(id, call);
    std::lock_guard lock(shared_->m);
    shared_->submitted.push_back(std::move(t));
    shared_->Wake();
    return call;
}

void HttpClient::Shutdown(std::chrono::milliseconds limit) {
    if (shutDown_) return;
    shutDown_ = true;
    // Sets the flag directly, because the cancel callback from Send erases from calls_, which this
    // loop is walking.
    for (auto& [id, call] : calls_) call->cancelled_ = true;
    calls_.clear();
    callbacks_.clear();
    if (!workerStarted_) return;
    bool finished = false;
    {
        std::unique_lock lock(shared_->m);
        shared_->stop = true;
        shared_->Wake();
        // The wait releases m, which the worker needs in order to see stop and later to set
        // finished. If the limit passes first, this returns false.
        finished = shared_->ended.wait_for(lock, limit, [&] { return shared_->finished; });
    }
    // Joined when it ended in time, so its thread-local state (TLS library) is gone before the
    // process exits; otherwise it finishes alone on its shared state.
    if (finished) worker_.join();
    else worker_.detach();
}

// The worker's answers since the last frame (usually none: one atomic read).
void HttpClient::Deliver() {
    if (!shared_->hasCompleted.load(std::memory_order_acquire)) return;
    Answers done;
    {
        std::lock_guard lock(shared_->m);
        // Swapped out so that m is free again before Hand runs; Send locks the same mutex, which
        // is not recursive. The flag is cleared under the lock, so an answer added afterwards sets
        // it again.
        done.swap(shared_->completed);
        shared_->hasCompleted = false;
    }
    Hand(done);
}

void HttpClient::SetResolveHookForTests(std::function<void()> hook) { g_resolveHook = std::move(hook); }
int HttpClient::LiveWorkers() { return g_liveWorkers.load(); }

bool HttpClient::IsHttpUrl(std::string_view url) {
    CURLU* u = curl_url();
    if (!u) return false;
    bool ok = false;
    std::string text(url);
    // Only absolute URLs: no scheme guessing, so "example.com" is refused.
    if (text.find_first_of(" \t\r\n") == std::string::npos && curl_url_set(u, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
        // Both start as null because the host is not fetched when the scheme fails, and curl_free
        // accepts null.
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            std::string sc = scheme;
            ok = (sc == "http" || sc == "https") && host && host[0];
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return ok;
}

}  // namespace engine
