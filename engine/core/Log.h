#pragma once
// The engine's log: info, warning and error lines with their level, seen by captures and
// handed to two outputs: the console (the platform's, on standard error), which shows the
// lines from a level up, and a file, which keeps every line. Colour tags
// (<color=#RRGGBB>..</color>, <color=yellow>) stay in the line; each output decides how to show them.
#include <fmt/format.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Write(LogLevel level, std::string_view text);
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }

    template <typename... A>
    static void InfoF(fmt::format_string<A...> f, A&&... a) {
        Info(fmt::format(f, std::forward<A>(a)...));
    }
    template <typename... A>
    static void WarningF(fmt::format_string<A...> f, A&&... a) {
        Warning(fmt::format(f, std::forward<A>(a)...));
    }
    template <typename... A>
    static void ErrorF(fmt::format_string<A...> f, A&&... a) {
        Error(fmt::format(f, std::forward<A>(a)...));
    }

    // The console shows lines of this level and above; default Info (a player's run raises it
    // to Warning and keeps the rest in the file; Debug shows haptic pulses and the like too).
    static void SetConsoleLevel(LogLevel lowest);
    static LogLevel ConsoleLevel();
    // The output can be silenced (tests keep it off unless asked; TAPSTORY_QUIET=1 too).
    static void SetConsole(bool on);
    // Where shown lines go; one output at a time, none drops them (captures still see them).
    using Output = void (*)(LogLevel level, std::string_view text);
    static void SetOutput(Output out);
    static Output CurrentOutput();
    // Gets every line, whatever the console shows; none by default.
    static void SetFileOutput(Output out);

    // Colour tags: StripTags removes them; WalkTags calls onText(char) for plain text and
    // onTag(colour, true) at an opening tag, onTag({}, false) at a closing one.
    static std::string StripTags(std::string_view text);
    template <typename OnText, typename OnTag>
    static void WalkTags(std::string_view s, OnText onText, OnTag onTag);
};

template <typename OnText, typename OnTag>
void Log::WalkTags(std::string_view s, OnText onText, OnTag onTag) {
    size_t i = 0;
    while (i < s.size()) {
        if (s.compare(i, 7, "<color=") == 0) {
            size_t end = s.find('>', i);
            if (end != std::string_view::npos) {
                onTag(s.substr(i + 7, end - i - 7), true);
                i = end + 1;
                continue;
            }
        }
        if (s.compare(i, 8, "</color>") == 0) {
            onTag(std::string_view{}, false);
            i += 8;
            continue;
        }
        onText(s[i]);
        ++i;
    }
}

// Captures every line written while alive; nested captures each see all lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(std::string_view text) const;                  // any level, substring
    bool Contains(LogLevel level, std::string_view text) const;  // that level, substring
    int Count(std::string_view text) const;
    void Clear() { lines_.clear(); }
    std::string Dump() const;

private:
    friend class Log;
    std::vector<LogLine> lines_;
};

}  // namespace engine
