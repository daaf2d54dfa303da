#pragma once
// The event pipeline behind every EventSink: each event is one JSON line in events.jsonl in the
// save directory,
//   {"id":"5f0c9a1e2b3d4c6f-42","seq":42,"run":"9d2e...","time":"2026-12-23T00:06:28.123Z",
//    "sink":"analytics","kind":"progression","name":"level1","status":"start"}
// id = install id + sequence number, unique per install (the collector drops duplicates by it);
// run is new at each start of the program. Append only records the event in memory; the lines
// of a frame are written at the end of the frame in one write call (no sync), so an event of a
// completed frame survives a killed process. At the next start a torn last line is cut off with
// a warning and the sequence goes on from the last good line.
//
// events.state beside it keeps the install id and the "sent up to" mark of the collector
// (written by rename, so it is always whole). With a collector attached (SetCollector), every
// line after the mark is queued for the EventUploader, the backlog of earlier runs first.
// The file keeps at most kMaxEvents lines or kMaxBytes. At start the oldest lines past that are
// dropped, with one warning when any of them had not reached a collector. During a run, once the
// file passes the cap, the oldest lines the collector already has are dropped down to a tenth
// under it (the file is rewritten by rename); lines not yet sent go only when the file would
// stay over the cap without them, with one warning a run. Ids and the sent mark are untouched.
//
// Until Open the log is in memory only: events reach captures and nothing is written.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/events/EventUploader.h"

namespace engine {

class EventLog {
public:
    static constexpr const char* kFileName = "events.jsonl";
    static constexpr const char* kStateFileName = "events.state";
    static constexpr size_t kMaxEvents = 10000;
    static constexpr size_t kMaxBytes = 10u << 20;
    // The stored setting with the collector's URL (--events-url wins over it).
    static constexpr const char* kUrlSetting = "eventsUrl";

    // Opens (creating) the log in dir; false with the reason logged when the file cannot be
    // opened (events are then kept in memory only and the game runs on).
    static bool Open(const std::filesystem::path& dir);
    // Opens in SaveDir::Get(), when there is one.
    static bool OpenCurrent();
    static bool IsOpen();
    static std::filesystem::path FilePath();
    static std::filesystem::path StatePath();

    // Sends every line after the sent mark to the collector at url (an http or https URL).
    static void SetCollector(const std::string& url, EventUploader::Settings settings = {});
    static EventUploader* Collector();

    // Records one event of this frame; no disk or network call.
    static void Append(const std::string& sink, std::string_view kind, std::string_view name, std::string_view status);
    // End of frame: writes the frame's lines in one call and hands them to the collector.
    static void Flush();
    // The app goes to the background: flush, and the collector sends without waiting for a batch.
    static void OnPause();
    // Flush, let the collector send what is left (bounded), stop it.
    static void OnQuit();
    // OnQuit, then close the file (the program's end).
    static void Close();
    // Closes without sending and forgets everything, clock and cap included (tests).
    static void Reset();
    // Another cap for the file and the queues until Reset (tests, benchmarks); the cut at the
    // start and the collector's queue take it at the next Open and SetCollector.
    static void SetCap(size_t maxEvents, size_t maxBytes);

    static const std::string& InstallId();
    static const std::string& RunId();
    static uint64_t LastSeq();
    // Lines a start dropped: the torn last line, lines that are not events, lines over the cap.
    struct OpenReport {
        bool tornLine = false;
        size_t badLines = 0;
        size_t dropped = 0;
        size_t backlog = 0;  // lines after the sent mark
    };
    static const OpenReport& LastOpen();

    // A fixed clock for tests and deterministic runs; none = the system clock.
    static void SetClock(std::function<std::chrono::system_clock::time_point()> clock);
    static std::string FormatTime(std::chrono::system_clock::time_point t);

    class Capture;

private:
    static void Deliver(const std::string& line);

public:

    // Sees every line written while it lives (also while the log is in memory only).
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        const std::vector<std::string>& Lines() const { return lines_; }
        // "sink kind name status" of each line, for compact expectations.
        std::vector<std::string> Summary() const;
        void Clear() { lines_.clear(); }

    private:
        friend class EventLog;
        std::vector<std::string> lines_;
    };
};

}  // namespace engine
