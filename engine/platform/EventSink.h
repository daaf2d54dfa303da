#pragma once
// An outgoing event stream (analytics, social). The embedded default appends one JSON object per
// line to events.jsonl in the save directory:
//   {"sink":"analytics","kind":"progression","name":"level1","status":"start","time":"2026-12-23T00:06:28.123Z"}
// time is the wall clock in ISO-8601 UTC with milliseconds. A network collector can be put
// behind the same Send later.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class EventSink {
public:
    explicit EventSink(std::string sink) : sink_(std::move(sink)) {}

    // Appends one line (flushed, so a crash loses nothing already sent). A file that cannot be
    // opened is logged once; events are then dropped and the game runs on.
    void Send(std::string_view kind, std::string_view name, std::string_view status = {}) const;
    const std::string& Sink() const { return sink_; }

    // The file all sinks share; by default events.jsonl in SaveDir, opened on the first event.
    static void OpenFile(const std::filesystem::path& file);
    static std::filesystem::path FilePath();
    static constexpr const char* kFileName = "events.jsonl";
    // A fixed clock for tests and deterministic runs; none = the system clock.
    static void SetClock(std::function<std::chrono::system_clock::time_point()> clock);
    static std::string FormatTime(std::chrono::system_clock::time_point t);
    // Closes the file and forgets the clock and the logged failure (tests).
    static void Reset();

private:
    static std::FILE* EnsureOpen();

    std::string sink_;
};

}  // namespace engine
