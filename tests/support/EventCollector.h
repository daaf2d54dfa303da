#pragma once
// A collector of event batches on 127.0.0.1 (POST, NDJSON): every request's lines are kept, with
// the answer it got. The answer of each request comes from `answer` (default 200); a test can
// make it fail, be slow, or hold a request until told.
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "support/HttpTestServer.h"

namespace testing_support {

class EventCollector {
public:
    struct Batch {
        std::vector<std::string> lines;
        int status;
    };
    EventCollector() {
        server_->Post("/.*", [this](const httplib::Request& req, httplib::Response& res) {
            res.status = Receive(req);
            res.set_content("", "text/plain");
        });
    }
    // Keeps one request's lines and returns its answer; also for another server that hands
    // its POSTs here (the web build's, whose page must post to its own origin).
    int Receive(const httplib::Request& req) {
        std::vector<std::string> lines;
        std::istringstream in(req.body);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        std::function<int(size_t)> answer;
        size_t index;
        {
            std::lock_guard lock(mutex_);
            index = requests_++;
            answer = answer_;
            contentTypes_.push_back(req.get_header_value("Content-Type"));
            targets_.push_back(req.target);
            authorization_.push_back(req.get_header_value("Authorization"));
        }
        const int status = answer ? answer(index) : 200;
        {
            std::lock_guard lock(mutex_);
            batches_.push_back({std::move(lines), status});
        }
        changed_.notify_all();
        return status;
    }
    // The server's threads use the members below: they end first.
    ~EventCollector() { server_.Stop(); }
    int Start(int port = 0) { return server_.Start(port); }
    void Stop() { server_.Stop(); }
    std::string Url(const std::string& path = "/ingest") const { return server_.Url(path); }
    int port() const { return server_.port(); }

    // Called on the server's thread with the request's index (0-based); returns the status.
    void SetAnswer(std::function<int(size_t)> answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }
    std::vector<Batch> Batches() const {
        std::lock_guard lock(mutex_);
        return batches_;
    }
    // The lines of every 2xx batch, in arrival order.
    std::vector<std::string> Accepted() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (auto& b : batches_)
            if (b.status >= 200 && b.status < 300) out.insert(out.end(), b.lines.begin(), b.lines.end());
        return out;
    }
    std::vector<std::string> AcceptedIds() const {
        std::vector<std::string> ids;
        for (auto& l : Accepted()) ids.push_back(nlohmann::json::parse(l).value("id", ""));
        return ids;
    }
    size_t Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<std::string> ContentTypes() const {
        std::lock_guard lock(mutex_);
        return contentTypes_;
    }
    std::vector<std::string> Targets() const {
        std::lock_guard lock(mutex_);
        return targets_;
    }
    std::vector<std::string> Authorizations() const {
        std::lock_guard lock(mutex_);
        return authorization_;
    }
    // Waits (real time, bounded) until pred holds over the accepted lines.
    bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& pred, int ms = 10000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        std::unique_lock lock(mutex_);
        for (;;) {
            lock.unlock();
            const bool ok = pred(Accepted());
            lock.lock();
            if (ok) return true;
            if (changed_.wait_until(lock, until) == std::cv_status::timeout) {
                lock.unlock();
                return pred(Accepted());
            }
        }
    }

private:
    HttpTestServer server_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::function<int(size_t)> answer_;
    std::vector<Batch> batches_;
    std::vector<std::string> contentTypes_, targets_, authorization_;
    size_t requests_ = 0;
};

}  // namespace testing_support
