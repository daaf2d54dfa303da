/*
 * Stores response headers as a plain list in arrival order, repeated names included, and searches
 * it from the front without regard to ASCII case.
 */
#include "engine/platform/http/HttpHeaders.h"

namespace engine {
namespace {
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}
}  // namespace

void HttpHeaders::Add(std::string name, std::string value) { entries_.emplace_back(std::move(name), std::move(value)); }

// Returns a copy, so the result stays valid when more headers are added or the list is cleared.
std::optional<std::string> HttpHeaders::Find(std::string_view name) const {
    for (auto& [n, v] : entries_)
        if (SameName(n, name)) return v;
    return std::nullopt;
}

std::string HttpHeaders::Get(std::string_view name) const { return Find(name).value_or(std::string()); }

bool HttpHeaders::AddLine(std::string_view line) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view name = line.substr(0, colon);
    // Header names hold no white space; a status line or a folded continuation does.
    for (char c : name)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return false;
    Add(std::string(name), std::string(Trim(line.substr(colon + 1))));
    return true;
}

}  // namespace engine
