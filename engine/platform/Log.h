#pragma once
// The engine's log console: info, warning and error lines on standard error.
// Colour tags (<color=#RRGGBB>..</color>, <color=yellow>) stay in the line; the console
// renders them as terminal colours on a terminal and strips them otherwise.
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

    // Debug-level lines (haptic pulses and the like) are shown only when this is on.
    static void SetShowDebug(bool on);
    // Console output can be silenced (tests keep it off unless asked).
    static void SetConsole(bool on);

    // Renders or strips colour tags, as the console does.
    static std::string StripTags(std::string_view text);
    static std::string RenderAnsi(std::string_view text);
};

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
