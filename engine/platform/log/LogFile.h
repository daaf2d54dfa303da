#pragma once
// The log's file output on the desktop: every line of a run, whatever the console shows, in
// log.txt of the save folder. Each run starts a fresh file; the two before it are kept as
// log.1.txt and log.2.txt, older ones are dropped.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace engine {

class LogFile {
public:
    static constexpr int kRunsKept = 3;

    // The file of the run `age` runs back (0: the current one, log.txt).
    static std::filesystem::path PathOf(const std::filesystem::path& dir, int age);
    // Rotates the older files, opens a fresh log.txt in `dir` and attaches it to the log.
    // False with the reason when the file cannot be made (the run goes on without it).
    static bool Open(const std::filesystem::path& dir, std::string& why);
    // Detaches and closes the file; nothing when none is open.
    static void Close();
    static bool IsOpen();

    static void Write(LogLevel level, std::string_view text);
};

// Opens the file for the length of a scope.
class LogFileScope {
public:
    LogFileScope() = default;
    LogFileScope(const LogFileScope&) = delete;
    LogFileScope& operator=(const LogFileScope&) = delete;
    ~LogFileScope() {
        if (open_) LogFile::Close();
    }
    bool Open(const std::filesystem::path& dir, std::string& why) { return open_ = LogFile::Open(dir, why); }

private:
    bool open_ = false;
};

}  // namespace engine
