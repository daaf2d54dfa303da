/*
 * Keeps a log file per run and appends each line with local time and level. Open closes any
 * current file, shifts the older ones back by one, creates a new one and only then attaches Write
 * to the log. Close detaches first and then closes. The file handle is shared between threads and
 * is touched only under the mutex.
 */
#include "engine/platform/log/LogFile.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {
std::mutex g_mutex;  // a worker's warning may arrive while the main thread writes
std::FILE* g_file = nullptr;

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}
}  // namespace

fs::path LogFile::PathOf(const fs::path& dir, int age) {
    return dir / (age == 0 ? std::string("log.txt") : "log." + std::to_string(age) + ".txt");
}

bool LogFile::Open(const fs::path& dir, std::string& why) {
    Close();
    std::error_code ec;
    // Goes from oldest to newest so that no rename lands on a file still needed: with three runs
    // kept, log.2.txt is removed, log.1.txt becomes log.2.txt and log.txt becomes log.1.txt.
    // Errors here are ignored, as a failed rotation need not prevent a new log.
    fs::remove(PathOf(dir, kRunsKept - 1), ec);
    for (int age = kRunsKept - 2; age >= 0; --age)
        if (fs::exists(PathOf(dir, age), ec)) fs::rename(PathOf(dir, age), PathOf(dir, age + 1), ec);
    std::FILE* f = std::fopen(PathOf(dir, 0).c_str(), "w");
    if (!f) {
        why = "cannot write " + PathOf(dir, 0).string();
        return false;
    }
    {
        std::lock_guard lock(g_mutex);
        g_file = f;
    }
    Log::SetFileOutput(&LogFile::Write);
    return true;
}

void LogFile::Close() {
    // A writer that was already on its way when the output was detached finds g_file null under
    // the lock and returns.
    Log::SetFileOutput(nullptr);
    std::lock_guard lock(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
}

bool LogFile::IsOpen() {
    std::lock_guard lock(g_mutex);
    return g_file != nullptr;
}

void LogFile::Write(LogLevel level, std::string_view text) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    // The _r form fills a local struct; plain localtime shares one buffer between threads.
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    const std::string body = Log::StripTags(text);
    // Held until the flush is done, so lines from two threads do not mix and Close cannot close
    // the file in the middle of a write. The stamp and the text are prepared before it to keep the
    // wait short.
    std::lock_guard lock(g_mutex);
    if (!g_file) return;
    // Flushed per line: the file is what is left to read after a crash.
    std::fprintf(g_file, "%s.%03d %s: %s\n", stamp, ms, LevelName(level), body.c_str());
    std::fflush(g_file);
}

}  // namespace engine
