// HTTP in the web build: the browser's fetch, started on the main thread and answered through the
// browser's event loop, so no frame waits and no worker thread is needed. The answer is handed
// over at the start of the next frame, as on the desktop. Redirects are the browser's (it
// follows them); a same-origin response shows every header, the Date among them.
#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"
#include "engine/platform/http/HttpClient.h"

// clang-format off
// (EM_JS bodies become one line of JavaScript: no line comments and no escapes in them.)
EM_JS(void, tapstory_fetch_start, (double id, const char* method, const char* url, const char* headersJson,
                                   const char* body, int bodyLength, int timeoutMs, int keepalive), {
    var F = Module.tapstoryFetches || (Module.tapstoryFetches = {});
    var init = {method: UTF8ToString(method), headers: JSON.parse(UTF8ToString(headersJson)), cache: "no-store",
                credentials: "same-origin", redirect: "follow"};
    if (bodyLength > 0) init.body = HEAPU8.slice(body, body + bodyLength);
    if (keepalive) init.keepalive = true;
    var abort = typeof AbortController != "undefined" ? new AbortController() : null;
    if (abort) init.signal = abort.signal;
    var timedOut = false;
    var timer = setTimeout(function() { timedOut = true; if (abort) abort.abort(); }, timeoutMs);
    F[id] = abort;
    var target = UTF8ToString(url);
    var finish = function(status, headers, bytes, error, finalUrl) {
        clearTimeout(timer);
        if (!(id in F)) return;
        delete F[id];
        var max = 1024 * 1024;
        var truncated = bytes && bytes.length > max ? 1 : 0;
        if (truncated) bytes = bytes.subarray(0, max);
        var n = bytes ? bytes.length : 0;
        var b = _malloc(n + 1);
        if (n) HEAPU8.set(bytes, b);
        var h = allocateUTF8(headers), e = allocateUTF8(error), u = allocateUTF8(finalUrl);
        Module._tapstory_fetch_done(id, status, h, b, n, truncated, e, u);
        _free(b); _free(h); _free(e); _free(u);
    };
    fetch(target, init).then(function(response) {
        var headers = "";
        response.headers.forEach(function(value, name) { headers += name + ": " + value + String.fromCharCode(10); });
        return response.arrayBuffer().then(function(buffer) {
            finish(response.status, headers, new Uint8Array(buffer), "", response.url || target);
        });
    }).catch(function(err) {
        finish(0, "", null, timedOut ? "timed out" : String((err && err.message) || err), target);
    });
});
// The id leaves the table before the abort because aborting rejects the fetch, and that rejection
// ends in finish, which returns at once when the id is gone; a cancelled transfer therefore
// reports nothing. The timeout aborts without removing the id, so it still reports "timed out".
// Where AbortController is absent the entry is null: the transfer runs on, but its answer is
// dropped the same way.
EM_JS(void, tapstory_fetch_cancel, (double id), {
    var F = Module.tapstoryFetches;
    if (!F || !(id in F)) return;
    var abort = F[id];
    delete F[id];
    if (abort) abort.abort();
});
// clang-format on

namespace engine {

ENGINE_SYSTEM(HttpClient, 50);
ENGINE_ON_RESET({ HttpClient::SetResolveHookForTests(nullptr); });

// Needs no lock: the page's answers and the frame's Deliver run on the same thread. Each answer is
// paired with the id of its call.
struct HttpClient::Shared {
    std::vector<std::pair<uint64_t, HttpResponse>> completed;
    bool hasCompleted = false;
};

namespace {
HttpClient* g_client = nullptr;
HttpClient::Shared* g_shared = nullptr;  // the current client's; answers from the page land here
}  // namespace

HttpClient::HttpClient(Engine&) : shared_(std::make_shared<Shared>()) {
    g_client = this;
    g_shared = shared_.get();
}

HttpClient::~HttpClient() {
    Shutdown();
    // A later client may already have registered itself; its pointers must survive the end of an
    // earlier one.
    if (g_client == this) {
        g_client = nullptr;
        g_shared = nullptr;
    }
}

HttpClient& HttpClient::Current() {
    if (!g_client) throw std::logic_error("no HTTP client: no engine is running");
    return *g_client;
}

void HttpClient::EnsureWorker() {}

std::shared_ptr<HttpCall> HttpClient::Send(HttpRequest request, std::function<void(const HttpResponse&)> onComplete) {
    const uint64_t id = nextId_++;
    // Captures no client pointer, because a call handle can outlive its client; the current one is
    // looked up when the cancel happens. Erasing the entry makes Hand skip an answer that is
    // already queued, and the cancel in the page stops one still to come.
    auto call = std::make_shared<HttpCall>(id, [](uint64_t cancelId) {
        if (g_client) g_client->calls_.erase(cancelId);
        tapstory_fetch_cancel(static_cast<double>(cancelId));
    });
    call->onComplete = std::move(onComplete);
    // After Shutdown the caller still gets a handle, already marked cancelled. It never enters
    // calls_, so its callback does not run.
    if (shutDown_) {
        call->cancelled_ = true;
        return call;
    }
    // Registered before the transfer starts, since Hand ignores an answer whose id is not in
    // calls_.
    calls_.emplace(id, call);
    // A bad URL is not reported from inside Send: the error is queued like any other answer, so
    // the caller has its handle first and the callback runs in a later routine step. networkError
    // is already true by default.
    if (!IsHttpUrl(request.url)) {
        HttpResponse r;
        r.error = "not an http or https URL: '" + request.url + "'";
        shared_->completed.emplace_back(id, std::move(r));
        shared_->hasCompleted = true;
        return call;
    }
    // As a JSON object the headers hold one value per name; when the request repeats a name in the
    // same spelling, the last value wins.
    nlohmann::json headers = nlohmann::json::object();
    for (auto& [name, value] : request.headers) headers[name] = value;
    // Small bodies go with keepalive, so that a batch sent as the page hides still arrives.
    const bool keepalive = request.method == "POST" && request.body.size() < 60 * 1024;
    // The page copies the strings and the body before this call returns, so the request and the
    // temporary JSON text may be destroyed afterwards. One timer covers everything up to the last
    // body byte, so the two limits are added: 5000 + 10000 gives 15000 ms by default.
    tapstory_fetch_start(static_cast<double>(id), request.method.c_str(), request.url.c_str(), headers.dump().c_str(),
                         request.body.data(), static_cast<int>(request.body.size()),
                         static_cast<int>((request.connectTimeout + request.timeout).count()), keepalive ? 1 : 0);
    return call;
}

// The time limit is unused because there is no thread to wait for. A second call, such as the
// destructor's after a quit, returns at once. Answers already in the completed list may stay
// there: with calls_ empty, Hand finds no call for them.
void HttpClient::Shutdown(std::chrono::milliseconds) {
    if (shutDown_) return;
    shutDown_ = true;
    for (auto& [id, call] : calls_) {
        call->cancelled_ = true;
        tapstory_fetch_cancel(static_cast<double>(id));
    }
    calls_.clear();
    callbacks_.clear();
}

void HttpClient::Deliver() {
    if (!shared_->hasCompleted) return;
    Answers done;
    // The list is swapped out and the flag cleared before Hand runs, so a Send that queues an
    // error meanwhile appends to the fresh list instead of the one being walked, and is delivered
    // next frame.
    done.swap(shared_->completed);
    shared_->hasCompleted = false;
    Hand(done);
}

void HttpClient::SetResolveHookForTests(std::function<void()>) {}
int HttpClient::LiveWorkers() { return 0; }

// Only the form is checked; the name is not resolved and the port is not examined. White space
// anywhere rejects the URL.
bool HttpClient::IsHttpUrl(std::string_view url) {
    if (url.find_first_of(" \t\r\n") != std::string_view::npos) return false;
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return out;
    };
    size_t rest = 0;
    if (lower(url.substr(0, 7)) == "http://") rest = 7;
    else if (lower(url.substr(0, 8)) == "https://") rest = 8;
    else return false;
    std::string_view authority = url.substr(rest, url.find_first_of("/?#", rest) - rest);
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') host = host.substr(0, host.find(']') + 1);
    else host = host.substr(0, host.find(':'));
    return !host.empty() && host != "[]";
}

}  // namespace engine

// Called by finish in the page, and exported so that the script can reach it. The page frees all
// the buffers as soon as this returns, so everything kept must be copied here. Status 0 is how the
// page marks a fetch that failed without an answer.
extern "C" EMSCRIPTEN_KEEPALIVE void tapstory_fetch_done(double id, int status, const char* headers, const uint8_t* body, int length,
                                                         int truncated, const char* error, const char* url) {
    using namespace engine;
    if (!g_shared) return;
    HttpResponse r;
    r.url = url;
    if (status == 0) {
        r.networkError = true;
        r.error = error;
    } else {
        r.networkError = false;
        r.status = status;
        std::string_view all(headers);
        // The page ends each header with a line feed, so "a: 1\nb: 2\n" yields two lines and then
        // an empty rest, which ends the loop. The break handles a last line without one.
        while (!all.empty()) {
            size_t end = all.find('\n');
            std::string_view line = all.substr(0, end);
            if (!line.empty()) r.headers.AddLine(line);
            if (end == std::string_view::npos) break;
            all.remove_prefix(end + 1);
        }
        // The explicit length keeps zero bytes inside the body. The page has already cut it to
        // 1024 * 1024 bytes, a limit that has to match HttpResponse::kMaxBody.
        r.body.assign(reinterpret_cast<const char*>(body), static_cast<size_t>(length));
        r.bodyTruncated = truncated != 0;
    }
    // Ids cross into JavaScript as doubles, which hold whole numbers exactly up to 2^53, so the
    // conversion back finds the same call.
    g_shared->completed.emplace_back(static_cast<uint64_t>(id), std::move(r));
    g_shared->hasCompleted = true;
}
