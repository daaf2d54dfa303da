// The event uploader of the web build: the same batches, order, back-off and "sent up to" mark
// as on the desktop, but driven by the browser's timers and fetch on the main thread instead of
// a worker. Batches small enough go with keepalive, so the one sent as the page hides arrives
// after the page is gone. The quit cannot wait for the collector: what is not confirmed by then
// is sent again at the next start, as after a kill on the desktop.
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <utility>

#include "engine/platform/events/EventUploader.h"

// clang-format off
EM_JS(void, tapstory_events_post, (int id, const char* url, const char* body, int length), {
    var init = {method: "POST", headers: {"Content-Type": "application/x-ndjson"}, body: HEAPU8.slice(body, body + length),
                cache: "no-store", credentials: "same-origin", redirect: "error"};
    if (length < 60 * 1024) init.keepalive = true;
    var answered = function(status, error) {
        var e = allocateUTF8(error);
        Module._tapstory_events_posted(id, status, e);
        _free(e);
    };
    try {
        fetch(UTF8ToString(url), init).then(function(response) { answered(response.status, ""); })
            .catch(function(err) { answered(0, String((err && err.message) || err)); });
    } catch (err) {
        setTimeout(function() { answered(0, String((err && err.message) || err)); }, 0);
    }
});
EM_JS(double, tapstory_events_batch_wait, (), {
    var t = window.tapstory;
    return t && t.eventsBatchWait > 0 ? t.eventsBatchWait : -1;
});
// clang-format on

namespace engine {
namespace {

struct WebState {
    int id = 0;
    bool inFlight = false;
    uint64_t inFlightLast = 0;
    int failures = 0;
    std::chrono::steady_clock::time_point retryAt{};
    long timer = 0;
    std::chrono::milliseconds batchWait{0};
    std::mt19937_64 random{std::random_device{}()};
};

std::unordered_map<int, EventUploader*>& Live() {
    static std::unordered_map<int, EventUploader*> live;
    return live;
}
int g_nextId = 1;

WebState& StateOf(void* p) { return *static_cast<WebState*>(p); }

}  // namespace

// Reached from the page's callbacks through the live table; an uploader gone meanwhile is skipped.
struct EventUploaderPage {
    static void Schedule(EventUploader& u);
    static void Posted(EventUploader& u, long status, const std::string& error);
};

EventUploader::EventUploader(std::string url, Settings settings, std::function<void(uint64_t)> onSent)
    : url_(std::move(url)), host_(HostOf(url_)), settings_(settings), onSent_(std::move(onSent)) {
    auto* s = new WebState;
    s->id = g_nextId++;
    const double wait = tapstory_events_batch_wait();
    s->batchWait = wait > 0 ? std::chrono::milliseconds(static_cast<long long>(wait)) : settings_.batchWait;
    curl_ = s;
    Live()[s->id] = this;
}

EventUploader::~EventUploader() {
    WebState& s = StateOf(curl_);
    if (s.timer) emscripten_clear_timeout(s.timer);
    Live().erase(s.id);
    delete &s;
}

void EventUploader::Push(std::vector<Line> lines) {
    if (lines.empty() || finishing_ || stop_) return;
    const auto now = std::chrono::steady_clock::now();
    for (auto& l : lines) {
        queuedBytes_ += l.text.size() + 1;
        queue_.push_back({std::move(l), now});
    }
    // The batch in flight stays: its answer pops it by sequence.
    const WebState& s = StateOf(curl_);
    TrimLocked(s.inFlight ? std::optional<uint64_t>(s.inFlightLast) : std::nullopt);
    EventUploaderPage::Schedule(*this);
}

void EventUploader::SendNow() {
    sendNow_ = true;
    EventUploaderPage::Schedule(*this);
}

void EventUploader::Finish() {
    if (done_) return;
    finishing_ = true;
    EventUploaderPage::Schedule(*this);
    done_ = true;
}

size_t EventUploader::Queued() const { return queue_.size(); }
uint64_t EventUploader::SentUpTo() const { return sentUpTo_; }
std::vector<EventUploader::Message> EventUploader::TakeMessages() { return std::exchange(messages_, {}); }
void EventUploader::Say(LogLevel level, std::string text) { messages_.push_back({level, std::move(text)}); }
long EventUploader::Post(const std::string&, std::string&) { return 0; }
void EventUploader::Run() {}

void EventUploaderPage::Schedule(EventUploader& u) {
    using clock = std::chrono::steady_clock;
    WebState& s = StateOf(u.curl_);
    if (s.inFlight || u.stop_) return;
    if (s.timer) {
        emscripten_clear_timeout(s.timer);
        s.timer = 0;
    }
    if (u.queue_.empty()) {
        u.sendNow_ = false;
        return;
    }
    const auto now = clock::now();
    auto wakeAt = [&](clock::time_point at) {
        const double ms = std::max<double>(1, std::chrono::duration<double, std::milli>(at - now).count());
        s.timer = emscripten_set_timeout(
            [](void* user) {
                auto it = Live().find(static_cast<int>(reinterpret_cast<intptr_t>(user)));
                if (it == Live().end()) return;
                StateOf(it->second->curl_).timer = 0;
                Schedule(*it->second);
            },
            ms, reinterpret_cast<void*>(static_cast<intptr_t>(s.id)));
    };
    if (s.failures > 0 && now < s.retryAt && !u.finishing_) return wakeAt(s.retryAt);
    const bool full = u.queue_.size() >= u.settings_.batchEvents;
    const auto due = u.queue_.front().at + s.batchWait;
    if (!full && !u.sendNow_ && !u.finishing_ && s.failures == 0 && now < due) return wakeAt(due);
    std::string body;
    s.inFlightLast = u.BatchLocked(body);
    s.inFlight = true;
    tapstory_events_post(s.id, u.url_.c_str(), body.data(), static_cast<int>(body.size()));
}

void EventUploaderPage::Posted(EventUploader& u, long status, const std::string& error) {
    WebState& s = StateOf(u.curl_);
    s.inFlight = false;
    const uint64_t last = s.inFlightLast;
    if (status >= 200 && status < 300) {
        u.AcceptedLocked(last, s.failures);
        if (u.onSent_) u.onSent_(last);
        Schedule(u);
        return;
    }
    s.retryAt = std::chrono::steady_clock::now() + u.RefusedLocked(s.failures, status, error, s.random);
    if (!u.finishing_) Schedule(u);
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void tapstory_events_posted(int id, int status, const char* error) {
    auto it = engine::Live().find(id);
    if (it == engine::Live().end()) return;
    engine::EventUploaderPage::Posted(*it->second, status, error);
}
