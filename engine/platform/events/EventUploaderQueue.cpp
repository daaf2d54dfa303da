// The uploader's queue, the same in both builds: the cap, the batch, what an accepted batch and
// a refused one do to the queue, the back-off and the messages. Each build's EventUploader file
// only sends (a worker with libcurl on the desktop, the browser's fetch in the page); callers
// hold the mutex where there is one.
#include <algorithm>

#include "engine/platform/events/EventUploader.h"

namespace engine {
namespace {

std::string Seconds(std::chrono::milliseconds d) {
    if (d < std::chrono::seconds(1)) return fmt::format("{} ms", d.count());
    return fmt::format("{} s", (d.count() + 500) / 1000);
}

}  // namespace

std::string EventUploader::HostOf(const std::string& url) {
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Everything up to the last '@' is user and password.
    if (size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    return authority.empty() ? "(no host)" : authority;
}

void EventUploader::TrimLocked(std::optional<uint64_t> keepThrough) {
    size_t dropped = 0;
    while (!queue_.empty() && (queue_.size() > settings_.maxEvents || queuedBytes_ > settings_.maxBytes)) {
        if (keepThrough && queue_.front().line.seq <= *keepThrough) break;
        queuedBytes_ -= queue_.front().line.text.size() + 1;
        queue_.pop_front();
        ++dropped;
    }
    if (dropped && !trimWarned_) {
        trimWarned_ = true;
        messages_.push_back({LogLevel::Warning,
                             fmt::format("events: the queue for the collector at {} is over its cap ({} events or {} MiB); the oldest are "
                                         "dropped",
                                         host_, settings_.maxEvents, settings_.maxBytes >> 20)});
    }
}

uint64_t EventUploader::BatchLocked(std::string& body) const {
    const size_t n = std::min(settings_.batchEvents, queue_.size());
    body.clear();
    for (size_t i = 0; i < n; ++i) {
        body += queue_[i].line.text;
        body += '\n';
    }
    return queue_[n - 1].line.seq;
}

void EventUploader::AcceptedLocked(uint64_t last, int& failures) {
    // The cap may have dropped lines meanwhile: pop by sequence, not by count.
    while (!queue_.empty() && queue_.front().line.seq <= last) {
        queuedBytes_ -= queue_.front().line.text.size() + 1;
        queue_.pop_front();
    }
    sentUpTo_ = last;
    if (failures > 0) messages_.push_back({LogLevel::Info, fmt::format("events: the collector at {} accepts events again", host_)});
    failures = 0;
}

std::chrono::milliseconds EventUploader::RefusedLocked(int& failures, long status, const std::string& error, std::mt19937_64& random) {
    ++failures;
    std::chrono::milliseconds delay = settings_.backoffMin * (1ll << std::min(failures - 1, 30));
    delay = std::min(delay, settings_.backoffMax);
    // Jitter in [delay/2, delay], so many games coming back at once do not retry in step.
    std::uniform_int_distribution<long long> jitter(delay.count() / 2, delay.count());
    delay = std::chrono::milliseconds(jitter(random));
    if (failures == 1) {
        std::string why = status ? fmt::format("answered {}", status) : "cannot be reached (" + error + ")";
        messages_.push_back({LogLevel::Warning, fmt::format("events: the collector at {} {}; {} events wait, retrying in {} and then less "
                                                            "often",
                                                            host_, why, queue_.size(), Seconds(delay))});
    }
    return delay;
}

}  // namespace engine
