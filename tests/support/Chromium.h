#pragma once
// Debian's chromium, headless on SwiftShader, driven over the DevTools protocol through
// --remote-debugging-pipe: JSON messages ended by a NUL byte, written to the browser's fd 3 and
// read from its fd 4. No port is opened and no package beyond the browser is needed. A reader
// thread sorts what arrives into answers (by id) and events (kept per session, in order).
//
// The browser gets a fresh profile in a temp folder and every switch that stops it from reaching
// the network on its own (updates, sync, QUIC...): the machine's network is closed, and a browser
// test must not depend on it anyway.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {

class Chromium {
public:
    using json = nlohmann::json;
    using Clock = std::chrono::steady_clock;

    struct Event {
        std::string method;
        std::string session;
        json params;
    };

    // Starts the browser with an empty profile under `profileDir` (removed at the end); its own
    // output goes to `logFile`. Throws when it cannot be started.
    Chromium(const std::filesystem::path& profileDir, const std::filesystem::path& logFile, std::vector<std::string> extraArgs = {})
        : profile_(profileDir) {
        std::filesystem::create_directories(profile_);
        int toBrowser[2], fromBrowser[2];
        if (pipe2(toBrowser, O_CLOEXEC) != 0 || pipe2(fromBrowser, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        std::vector<std::string> args = {"chromium",
                                         "--headless=new",
                                         "--use-gl=angle",
                                         "--use-angle=swiftshader",
                                         "--enable-unsafe-swiftshader",
                                         "--remote-debugging-pipe",
                                         "--user-data-dir=" + profile_.string(),
                                         "--disable-background-networking",
                                         "--disable-component-update",
                                         "--disable-sync",
                                         "--disable-quic",
                                         "--disable-default-apps",
                                         "--disable-extensions",
                                         "--no-first-run",
                                         "--no-default-browser-check",
                                         "--no-pings",
                                         "--mute-audio",
                                         "--hide-scrollbars",
                                         "--window-size=390,844",
                                         "--disable-features=Translate,OptimizationHints,MediaRouter,AutofillServerCommunication"};
        // The sandbox needs a user namespace that root does not get; users keep it.
        if (geteuid() == 0) args.push_back("--no-sandbox");
        for (auto& a : extraArgs) args.push_back(a);
        args.push_back("about:blank");

        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, toBrowser[0], 3);
        posix_spawn_file_actions_adddup2(&fa, fromBrowser[1], 4);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        // Its own process group, so that the end takes its helper processes too.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawnp(&pid_, "chromium", &fa, &attr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        posix_spawnattr_destroy(&attr);
        ::close(toBrowser[0]);
        ::close(fromBrowser[1]);
        out_ = toBrowser[1];
        in_ = fromBrowser[0];
        if (rc != 0) {
            ::close(out_);
            ::close(in_);
            throw std::runtime_error("cannot start chromium (is it installed? scripts/deps.sh installs it)");
        }
        reader_ = std::thread([this] { Read(); });
    }

    ~Chromium() {
        try {
            if (alive_) Call("Browser.close", {}, "", std::chrono::seconds(5));
        } catch (...) {
        }
        int status = 0;
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > until) {
                kill(-pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Helpers of the browser that outlived it.
        kill(-pid_, SIGKILL);
        ::close(out_);
        if (reader_.joinable()) reader_.join();
        ::close(in_);
        std::error_code ec;
        std::filesystem::remove_all(profile_, ec);
    }
    Chromium(const Chromium&) = delete;
    Chromium& operator=(const Chromium&) = delete;

    // Sends one command and waits for its answer; throws on an error answer or a time-out.
    json Call(const std::string& method, json params = json::object(), const std::string& session = "",
              std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        std::unique_lock lock(mutex_);
        const int id = ++lastId_;
        json msg = {{"id", id}, {"method", method}, {"params", std::move(params)}};
        if (!session.empty()) msg["sessionId"] = session;
        std::string text = msg.dump();
        text.push_back('\0');
        lock.unlock();
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(out_, text.data() + done, text.size() - done);
            if (n <= 0) throw std::runtime_error("the browser is gone (writing " + method + ")");
            done += static_cast<size_t>(n);
        }
        lock.lock();
        if (!changed_.wait_for(lock, timeout, [&] { return answers_.count(id) || !alive_; }))
            throw std::runtime_error("no answer to " + method + " within " + std::to_string(timeout.count()) + " ms");
        if (!answers_.count(id)) throw std::runtime_error("the browser ended before answering " + method);
        json answer = std::move(answers_[id]);
        answers_.erase(id);
        if (answer.contains("error")) throw std::runtime_error(method + ": " + answer["error"].dump());
        return answer.value("result", json::object());
    }

    // The first event since `from` (an index into Events()) that matches, or none after timeout.
    std::optional<Event> WaitEvent(const std::function<bool(const Event&)>& match, size_t from, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        const auto until = Clock::now() + timeout;
        for (size_t i = from;;) {
            for (; i < events_.size(); ++i)
                if (match(events_[i])) return events_[i];
            if (!alive_ || changed_.wait_until(lock, until) == std::cv_status::timeout) {
                for (; i < events_.size(); ++i)
                    if (match(events_[i])) return events_[i];
                return std::nullopt;
            }
        }
    }
    size_t EventCount() const {
        std::lock_guard lock(mutex_);
        return events_.size();
    }
    std::vector<Event> Events(size_t from = 0) const {
        std::lock_guard lock(mutex_);
        return {events_.begin() + static_cast<long>(std::min(from, events_.size())), events_.end()};
    }
    bool alive() const { return alive_; }

private:
    void Read() {
        std::string buffer;
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(in_, chunk, sizeof chunk);
            if (n <= 0) break;
            buffer.append(chunk, static_cast<size_t>(n));
            for (size_t end; (end = buffer.find('\0')) != std::string::npos;) {
                json msg = json::parse(buffer.begin(), buffer.begin() + static_cast<long>(end), nullptr, false);
                buffer.erase(0, end + 1);
                if (msg.is_discarded()) continue;
                std::lock_guard lock(mutex_);
                if (msg.contains("id") && msg["id"].is_number_integer()) {
                    const int id = msg["id"].get<int>();
                    answers_[id] = std::move(msg);
                } else {
                    events_.push_back({msg.value("method", ""), msg.value("sessionId", ""), msg.value("params", json::object())});
                }
                changed_.notify_all();
            }
        }
        std::lock_guard lock(mutex_);
        alive_ = false;
        changed_.notify_all();
    }

    std::filesystem::path profile_;
    pid_t pid_ = -1;
    int out_ = -1, in_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, json> answers_;
    std::deque<Event> events_;
    int lastId_ = 0;
    std::atomic<bool> alive_{true};
};

}  // namespace testing_support
