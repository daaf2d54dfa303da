#include "game/core/DLog.h"

#include <cstdint>

std::string DLog::GetString(std::string_view text, std::string_view colorText, std::string_view callerName) {
    std::string line;
    line.reserve(text.size() + colorText.size() + callerName.size() + 20);
    line += "<color=";
    line += colorText;
    line += '>';
    line += callerName;
    if (!text.empty()) {
        line += ": ";
        line += text;
    }
    line += "</color>";
    return line;
}

namespace {
// Truncated towards zero like an integer cast; out-of-range values wrap as 32-bit, as a
// negative int written in hexadecimal would.
uint32_t Channel(float v) {
    // Single-precision product, as the colour components are floats.
    float scaled = v * 255.0f;
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0x80000000u;
    return static_cast<uint32_t>(static_cast<int32_t>(scaled));
}
}  // namespace

std::string DLog::GetColor(const engine::Color& color) {
    return fmt::format("#{:02X}{:02X}{:02X}", Channel(color.r), Channel(color.g), Channel(color.b));
}
