/*
 * Writes log lines to standard error and translates the log's colour tags on the way. A static
 * initialiser registers Write with the log, so no set-up call is needed. Write adds a prefix for
 * the level, then either renders the tags as escape sequences or strips them, depending on whether
 * standard error is a terminal.
 */
#include "engine/platform/log/LogConsole.h"

#include <fmt/format.h>

#include <cstdio>
#include <unistd.h>

namespace engine {
namespace {
// Null for an unknown name; RenderAnsi then emits no sequence and the text keeps its current
// colour.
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

// Every program links the platform layer, so the console is attached before main() runs.
[[maybe_unused]] const bool attached = (Log::SetOutput(&LogConsole::Write), true);
}  // namespace

std::string LogConsole::RenderAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    bool open = false;
    Log::WalkTags(
        text, [&](char c) { out.push_back(c); },
        [&](std::string_view colour, bool opening) {
            if (!opening) {
                out += "\x1b[0m";
                open = false;
                return;
            }
            // "#ff8000" is read in pairs at 1, 3 and 5 and becomes 38;2;255;128;0. Digits after
            // the sixth are ignored. std::stoi throws when a pair does not start with a hex digit;
            // the catch drops the tag, and nothing has been appended by then.
            if (!colour.empty() && colour[0] == '#' && colour.size() >= 7) {
                auto hex = [&](size_t p) { return std::stoi(std::string(colour.substr(p, 2)), nullptr, 16); };
                try {
                    out += fmt::format("\x1b[38;2;{};{};{}m", hex(1), hex(3), hex(5));
                    open = true;
                } catch (...) {}
            } else if (const char* a = AnsiFor(colour)) {
                out += a;
                open = true;
            }
        });
    // A tag left open would otherwise colour whatever the terminal prints next.
    if (open) out += "\x1b[0m";
    return out;
}

void LogConsole::Write(LogLevel level, std::string_view text) {
    // Asked once, on the first line written; later redirection of standard error is not noticed.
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
    std::string body = tty ? RenderAnsi(text) : Log::StripTags(text);
    std::fprintf(stderr, "%s%s\n", prefix, body.c_str());
}

}  // namespace engine
