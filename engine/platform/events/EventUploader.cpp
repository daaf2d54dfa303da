/*
 * Runs one worker thread that moves lines from a shared queue to the collector. Push, SendNow and
 * Finish change state under mutex_ and notify wake_; Run re-reads that state on each pass and
 * decides whether to sleep, send or end. The lock is released around Post, so callers do not wait
 * for a transfer to add lines. Finish tries to drain the queue within a limit, while the
 * destructor gives up what is left.
 */
#include "engine/platform/events/EventUploader.h"

#include <curl/curl.h>

#include <algorithm>
#include <random>
#include <utility>

namespace engine {
namespace {

// Returning the full size tells libcurl the reply was consumed; a smaller count would fail the
// transfer.
size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }

// A nonzero return makes libcurl abort the transfer, so setting abort_ ends a Post that is still
// waiting on the network.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

}  // namespace

EventUploader::EventUploader(std::string url, Settings settings, std::function<void(uint64_t)> onSent)
    : url_(std::move(url)), host_(HostOf(url_)), settings_(settings), onSent_(std::move(onSent)) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* e = curl_easy_init();
    curl_ = e;
    if (e) {
        curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect would turn the POST into something else; a collector answers where it is.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connectTimeout.count()));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.requestTimeout.count()));
        curl_easy_setopt(e, CURLOPT_USERAGENT, "tapstory/1");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &abort_);
        curl_easy_setopt(e, CURLOPT_POST, 1L);
    }
    // Started last, since Run uses the handle and members set up above.
    worker_ = std::thread([this] { Run(); });
}

EventUploader::~EventUploader() {
    {
        // Setting stop_ under the mutex means a worker about to wait cannot miss the notify.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    abort_ = true;
    wake_.notify_all();
    // The worker may be inside Post, so the handle is freed only after the join.
    if (worker_.joinable()) worker_.join();
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

void EventUploader::Push(std::vector<Line> lines) {
    if (lines.empty()) return;
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (finishing_ || stop_) return;
        // An idle worker sleeps without a deadline: the first line must wake it to start the
        // batch's wait, or a part batch would sit until the next full one or a pause.
        const bool wasEmpty = queue_.empty();
        const auto now = std::chrono::steady_clock::now();
        for (auto& l : lines) {
            queuedBytes_ += l.text.size() + 1;
            queue_.push_back({std::move(l), now});
        }
        TrimLocked();
        // With the default settings, 40 lines pushed to an empty queue wake the worker, which then
        // sleeps until they are 30 s old; 60 more make 100 and wake it to send at once.
        wake = wasEmpty || queue_.size() >= settings_.batchEvents;
    }
    if (wake) wake_.notify_all();
}

void EventUploader::SendNow() {
    {
        std::lock_guard lock(mutex_);
        sendNow_ = true;
    }
    wake_.notify_all();
}

void EventUploader::Finish() {
    std::unique_lock lock(mutex_);
    if (done_ || !worker_.joinable()) return;
    finishing_ = true;
    wake_.notify_all();
    if (!finished_.wait_for(lock, settings_.quitLimit, [&] { return done_; })) {
        const size_t left = queue_.size();
        // The worker needs the mutex to leave Run, so joining while holding it would deadlock.
        lock.unlock();
        abort_ = true;
        wake_.notify_all();
        worker_.join();
        Log::WarningF("events: quitting with {} events not yet at the collector at {}; they are sent at the next start", left, host_);
        return;
    }
    lock.unlock();
    worker_.join();
}

size_t EventUploader::Queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

uint64_t EventUploader::SentUpTo() const {
    std::lock_guard lock(mutex_);
    return sentUpTo_;
}

std::vector<EventUploader::Message> EventUploader::TakeMessages() {
    std::lock_guard lock(mutex_);
    return std::exchange(messages_, {});
}

void EventUploader::Say(LogLevel level, std::string text) {
    std::lock_guard lock(mutex_);
    messages_.push_back({level, std::move(text)});
}

long EventUploader::Post(const std::string& body, std::string& error) {
    CURL* e = static_cast<CURL*>(curl_);
    if (!e) {
        error = "libcurl could not be set up";
        return 0;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-ndjson");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // libcurl keeps this pointer without copying, so body must outlive the perform call.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.c_str());
    CURLcode rc = curl_easy_perform(e);
    long status = 0;
    if (rc == CURLE_OK) curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    else error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
    // The next batch reuses the handle, so it must not keep pointers to this call's header list
    // and stack buffer.
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(headers);
    return status;
}

void EventUploader::Run() {
    using clock = std::chrono::steady_clock;
    std::mt19937_64 random{std::random_device{}()};
    int failures = 0;
    clock::time_point retryAt{};
    std::unique_lock lock(mutex_);
    while (!stop_) {
        const auto now = clock::now();
        if (queue_.empty()) {
            // sendNow_ lasts until the queue is empty, so one request can drain several batches.
            sendNow_ = false;
            if (finishing_) break;
            wake_.wait(lock);
            continue;
        }
        // At quit one more try is worth it even while backing off; after a failure there, stop.
        if (failures > 0 && now < retryAt && !finishing_) {
            wake_.wait_until(lock, retryAt);
            continue;
        }
        const bool full = queue_.size() >= settings_.batchEvents;
        const auto due = queue_.front().at + settings_.batchWait;
        // A retry whose backoff has passed goes out at once, without waiting for a full batch or
        // batchWait.
        if (!full && !sendNow_ && !finishing_ && failures == 0 && now < due) {
            wake_.wait_until(lock, due);
            continue;
        }
        std::string body;
        const uint64_t last = BatchLocked(body);
        lock.unlock();
        std::string error;
        const long status = Post(body, error);
        lock.lock();
        if (status >= 200 && status < 300) {
            AcceptedLocked(last, failures);
            lock.unlock();
            // Called unlocked so the callback can use this object, for example SentUpTo(), without
            // deadlock, and a slow one does not hold up Push.
            if (onSent_) onSent_(last);
            lock.lock();
            continue;
        }
        // A transfer cut short by shutdown is not counted as a refusal.
        if (stop_ || abort_) break;
        retryAt = clock::now() + RefusedLocked(failures, status, error, random);
        if (finishing_) break;
    }
    // A failure while finishing also ends here, so Finish returns then instead of using up
    // quitLimit.
    done_ = true;
    finished_.notify_all();
}

}  // namespace engine
