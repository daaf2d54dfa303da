#include "engine/platform/EventSink.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/SaveDir.h"

namespace engine {
namespace {
std::FILE* g_file = nullptr;
std::filesystem::path g_path;  // chosen file; empty = events.jsonl in the save directory
bool g_failed = false;         // opening failed and was logged; stay quiet until Reset
std::function<std::chrono::system_clock::time_point()> g_clock;
}  // namespace

void EventSink::OpenFile(const std::filesystem::path& file) {
    Reset();
    g_path = file;
}

std::filesystem::path EventSink::FilePath() {
    if (!g_path.empty()) return g_path;
    auto dir = SaveDir::Resolve();
    return dir.empty() ? dir : dir / kFileName;
}

void EventSink::SetClock(std::function<std::chrono::system_clock::time_point()> clock) { g_clock = std::move(clock); }

void EventSink::Reset() {
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
    g_path.clear();
    g_failed = false;
    g_clock = nullptr;
}

std::string EventSink::FormatTime(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    long long milli = ms % 1000;
    if (milli < 0) {
        milli += 1000;
        --secs;
    }
    std::tm tm{};
    gmtime_r(&secs, &tm);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                       tm.tm_sec, milli);
}

std::FILE* EventSink::EnsureOpen() {
    if (g_file || g_failed) return g_file;
    std::string error;
    std::filesystem::path path = g_path;
    if (path.empty()) {
        SaveDirResult dir = SaveDir::Get();
        if (dir.ok()) path = dir.path / kFileName;
        else error = dir.error;
    }
    if (!path.empty()) {
        std::error_code ec;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
        g_file = std::fopen(path.c_str(), "a");
        if (!g_file) error = fmt::format("cannot open {}: {}", path.string(), std::strerror(errno));
    }
    if (!g_file) {
        g_failed = true;
        Log::ErrorF("events: {}; events are not recorded", error);
    }
    return g_file;
}

void EventSink::Send(std::string_view kind, std::string_view name, std::string_view status) const {
    std::FILE* f = EnsureOpen();
    if (!f) return;
    nlohmann::ordered_json line;
    line["sink"] = sink_;
    line["kind"] = kind;
    line["name"] = name;
    line["status"] = status;
    line["time"] = FormatTime(g_clock ? g_clock() : std::chrono::system_clock::now());
    // Replace rather than throw on text that is not UTF-8: an event must never stop the game.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), f);
    std::fflush(f);
}

}  // namespace engine
