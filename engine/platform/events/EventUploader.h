#pragma once
// Sends the event queue to a collector: NDJSON batches over HTTP POST from a worker thread of
// its own (one libcurl easy handle, so the connection is kept between batches), in the order the
// events were written. A batch goes once `batchEvents` events wait, once the oldest has waited
// `batchWait`, or when asked (pause, quit). Only a 2xx answer counts: then the "sent up to"
// mark moves and onSent stores it. Any other answer or a network error backs off exponentially
// with jitter and the same batch is tried again, so the collector sees each event at least once
// and never out of order; a kill while a batch is in flight only repeats that batch.
//
// The main thread only takes a lock to append; it never waits on the network. Messages name
// the collector's host only: the URL's user, password, path and query never reach the log.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

class EventUploader {
public:
    struct Settings {
        size_t batchEvents = 100;
        std::chrono::milliseconds batchWait{30000};
        std::chrono::milliseconds backoffMin{1000};
        std::chrono::milliseconds backoffMax{300000};
        // The queue's cap: past it the oldest events are dropped, with one warning.
        size_t maxEvents = 10000;
        size_t maxBytes = 10u << 20;
        // How long the quit may spend sending what is left.
        std::chrono::milliseconds quitLimit{3000};
        std::chrono::milliseconds connectTimeout{5000};
        std::chrono::milliseconds requestTimeout{10000};
    };
    struct Line {
        uint64_t seq = 0;
        std::string text;  // one JSON object, no newline
    };
    struct Message {
        LogLevel level;
        std::string text;
    };

    // onSent(seq) runs on the worker after each accepted batch with the last seq it held.
    EventUploader(std::string url, Settings settings, std::function<void(uint64_t)> onSent);
    ~EventUploader();
    EventUploader(const EventUploader&) = delete;
    EventUploader& operator=(const EventUploader&) = delete;

    // Main thread: appends lines (already on disk) to the queue.
    void Push(std::vector<Line> lines);
    // Sends what waits without waiting for a full batch (the app goes to the background).
    void SendNow();
    // Sends what is left within quitLimit, then ends the worker. Later pushes are ignored.
    void Finish();

    size_t Queued() const;
    uint64_t SentUpTo() const;
    // Lines for the log, gathered on the worker; the main thread writes them out.
    std::vector<Message> TakeMessages();
    const std::string& host() const { return host_; }

    // "host" or "host:port" of an http(s) URL: what messages may name.
    static std::string HostOf(const std::string& url);

private:
    friend struct EventUploaderPage;  // the web build's timers and fetch callbacks
    void Run();
    // 0 on a network error (error filled), else the HTTP status.
    long Post(const std::string& body, std::string& error);
    void Say(LogLevel level, std::string text);
    // Drops the oldest lines over the cap (never those up to keepThrough: a batch in flight).
    void TrimLocked(std::optional<uint64_t> keepThrough = std::nullopt);
    // The next batch's body; returns its last seq. The queue must not be empty.
    uint64_t BatchLocked(std::string& body) const;
    // A 2xx answer for the batch up to `last`; clears the failure count.
    void AcceptedLocked(uint64_t last, int& failures);
    // Any other answer: counts the failure and returns how long to wait before the next try.
    std::chrono::milliseconds RefusedLocked(int& failures, long status, const std::string& error, std::mt19937_64& random);

    const std::string url_;
    const std::string host_;
    const Settings settings_;
    const std::function<void(uint64_t)> onSent_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    struct Entry {
        Line line;
        std::chrono::steady_clock::time_point at;
    };
    std::deque<Entry> queue_;
    size_t queuedBytes_ = 0;
    uint64_t sentUpTo_ = 0;
    bool sendNow_ = false;
    bool finishing_ = false;
    bool stop_ = false;
    bool done_ = false;
    bool trimWarned_ = false;
    std::atomic<bool> abort_{false};  // read by the transfer's progress callback
    std::vector<Message> messages_;
    void* curl_ = nullptr;
    std::thread worker_;
};

}  // namespace engine
