/*
 * Hands each log line first to the live captures, then to the file output, and last to the console
 * output. Only the last step depends on the on/off switch and the lowest level, so captures and
 * the file still get lines the console leaves out. Outputs, switch, level and capture list are
 * shared by the whole process.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdlib>

namespace engine {
namespace {
// Built on first call, so a capture made during static initialisation finds a ready list.
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> c;
    return c;
}
LogLevel g_consoleLevel = LogLevel::Info;
int g_console = -1;  // -1: decide from the environment on first use
Log::Output g_output = nullptr;
Log::Output g_file = nullptr;

bool ConsoleOn() {
    if (g_console < 0) {
        const char* q = std::getenv("TAPSTORY_QUIET");
        // Unset, empty or starting with '0' leaves the console on; an earlier SetConsole call
        // skips this lookup.
        g_console = (q && *q && *q != '0') ? 0 : 1;
    }
    return g_console == 1;
}
}  // namespace

std::string Log::StripTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    WalkTags(
        text, [&](char c) { out.push_back(c); }, [](std::string_view, bool) {});
    return out;
}

void Log::SetConsoleLevel(LogLevel lowest) { g_consoleLevel = lowest; }
LogLevel Log::ConsoleLevel() { return g_consoleLevel; }
void Log::SetConsole(bool on) { g_console = on ? 1 : 0; }
void Log::SetOutput(Output out) { g_output = out; }
Log::Output Log::CurrentOutput() { return g_output; }
void Log::SetFileOutput(Output out) { g_file = out; }

void Log::Write(LogLevel level, std::string_view text) {
    // Each capture stores its own copy, since the view may not outlive the call.
    for (LogCapture* c : Captures()) c->lines_.push_back({level, std::string(text)});
    if (g_file) g_file(level, text);
    if (!g_output || !ConsoleOn()) return;
    // Relies on the enum's order: with Warning (2) as lowest, Info (1) stops here and Error (3)
    // passes.
    if (static_cast<int>(level) < static_cast<int>(g_consoleLevel)) return;
    g_output(level, text);
}

LogCapture::LogCapture() { Captures().push_back(this); }
LogCapture::~LogCapture() {
    auto& c = Captures();
    // Removes by address, so captures may end in any order.
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}
bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}
bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.level == level && l.text.find(text) != std::string::npos; });
}
// Counts matching lines, not occurrences: a line holding the text twice adds one.
int LogCapture::Count(std::string_view text) const {
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text.find(text) != std::string::npos; }));
}
std::string LogCapture::Dump() const {
    std::string out;
    for (auto& l : lines_) out += fmt::format("[{}] {}\n", static_cast<int>(l.level), l.text);
    return out;
}

}  // namespace engine
