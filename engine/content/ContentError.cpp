/*
 * Joins the problem lines, newline-separated, into the text of what().
 */
#include "engine/content/ContentError.h"

namespace engine {
namespace {
std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines) {
        if (!s.empty()) s += "\n";
        s += l;
    }
    return s;
}
}  // namespace

// The base is initialized first, so Join reads the lines before the move.
ContentError::ContentError(std::vector<std::string> lines) : std::runtime_error(Join(lines)), lines_(std::move(lines)) {}

}  // namespace engine
