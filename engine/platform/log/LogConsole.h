#pragma once
// The log's console output: each shown line on standard error, colour tags rendered as
// terminal colours when standard error is a terminal and stripped otherwise. It attaches
// itself to the log when the program starts.
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace engine {

class LogConsole {
public:
    static void Write(LogLevel level, std::string_view text);
    // Colour tags as terminal escape sequences.
    static std::string RenderAnsi(std::string_view text);
};

}  // namespace engine
