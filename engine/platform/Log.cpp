/*
 * Sends each log line to the live captures and then, if the console is on, to standard error.
 * Captures register themselves on construction and unregister on destruction, and they receive the
 * raw text before any console filter applies. Colour tags are parsed by one walker, which both the
 * stripping and the terminal rendering use, so the two agree on what a tag is.
 */
#include "engine/platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace engine {
namespace {
std::vector<LogCapture*>& Captures() {
    // Created on first use, so a line logged during static initialisation already finds a valid
    // list.
    static std::vector<LogCapture*> c;
    return c;
}
bool g_showDebug = false;
int g_console = -1;  // -1: decide from the environment on first use

bool ConsoleOn() {
    if (g_console < 0) {
        // Unset, empty or starting with '0' leaves the console on; "1" or "yes" silences it. The
        // answer is kept in g_console, so later changes to the variable have no effect, and an
        // earlier SetConsole means it is never read.
        const char* q = std::getenv("TAPSTORY_QUIET");
        g_console = (q && *q && *q != '0') ? 0 : 1;
    }
    return g_console == 1;
}

const char* AnsiFor(std::string_view colour) {
    if (colour == "red") return "\x1b[31m";
    if (colour == "green") return "\x1b[32m";
    if (colour == "yellow") return "\x1b[33m";
    if (colour == "blue") return "\x1b[34m";
    if (colour == "orange") return "\x1b[38;5;208m";
    if (colour == "cyan") return "\x1b[36m";
    if (colour == "magenta") return "\x1b[35m";
    if (colour == "white") return "\x1b[37m";
    return nullptr;
}

// Walks the text, calling onTag(colour or empty for a closing tag) at each tag, onText otherwise.
template <typename OnText, typename OnTag>
void WalkTags(std::string_view s, OnText onText, OnTag onTag) {
    size_t i = 0;
    while (i < s.size()) {
        if (s.compare(i, 7, "<color=") == 0) {
            size_t end = s.find('>', i);
            // An opening tag without its '>' is not a tag: it falls through and is passed on as
            // ordinary text.
            if (end != std::string_view::npos) {
                // Seven is the length of "<color=", so "<color=red>" at i = 0 has end = 10 and
                // yields the 3 characters "red".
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
}  // namespace

std::string Log::StripTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    WalkTags(
        text, [&](char c) { out.push_back(c); }, [](std::string_view, bool) {});
    return out;
}

std::string Log::RenderAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    bool open = false;
    WalkTags(
        text, [&](char c) { out.push_back(c); },
        [&](std::string_view colour, bool opening) {
            if (!opening) {
                out += "\x1b[0m";
                open = false;
                return;
            }
            // Seven characters cover '#' and three pairs of hex digits: "#FF8000" becomes
            // 255;128;0. Anything after them, such as an alpha pair, is ignored.
            if (!colour.empty() && colour[0] == '#' && colour.size() >= 7) {
                auto hex = [&](size_t p) { return std::stoi(std::string(colour.substr(p, 2)), nullptr, 16); };
                try {
                    out += fmt::format("\x1b[38;2;{};{};{}m", hex(1), hex(3), hex(5));
                    // stoi throws on a pair that does not start as a number; the tag then vanishes
                    // without setting a colour, as an unknown colour name does.
                    open = true;
                } catch (...) {}
            } else if (const char* a = AnsiFor(colour)) {
                out += a;
                open = true;
            }
        });
    // Resets a colour the text left open, which would otherwise tint the lines that follow.
    if (open) out += "\x1b[0m";
    return out;
}

void Log::SetShowDebug(bool on) { g_showDebug = on; }
void Log::SetConsole(bool on) { g_console = on ? 1 : 0; }

void Log::Write(LogLevel level, std::string_view text) {
    // Comes before both returns below, so captures also see debug lines and lines written while
    // the console is silenced.
    for (LogCapture* c : Captures()) c->lines_.push_back({level, std::string(text)});
    if (!ConsoleOn()) return;
    if (level == LogLevel::Debug && !g_showDebug) return;
    // Checked once per process; redirecting standard error later does not change the choice
    // between colours and plain text.
    static const bool tty = isatty(fileno(stderr)) != 0;
    const char* prefix = "";
    switch (level) {
        case LogLevel::Debug:
            prefix = "debug: ";
            break;
        case LogLevel::Info:
            prefix = "";
            break;
        case LogLevel::Warning:
            prefix = tty ? "\x1b[33mwarning:\x1b[0m " : "warning: ";
            break;
        case LogLevel::Error:
            prefix = tty ? "\x1b[31merror:\x1b[0m " : "error: ";
            break;
    }
    std::string body = tty ? RenderAnsi(text) : StripTags(text);
    std::fprintf(stderr, "%s%s\n", prefix, body.c_str());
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
