#pragma once
// Response headers in the order received. Names compare without regard to case, as HTTP
// defines them ("Date", "date" and "DATE" are one header).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class HttpHeaders {
public:
    void Add(std::string name, std::string value);
    void Clear() { entries_.clear(); }

    // The first value of the header; none when absent (an empty value is present).
    std::optional<std::string> Find(std::string_view name) const;
    // The first value, empty text when absent.
    std::string Get(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name).has_value(); }

    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
    size_t size() const { return entries_.size(); }

    // Parses one raw header line ("Name: value\r\n"); false for a status line, a blank line or
    // anything without a colon.
    bool AddLine(std::string_view line);

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace engine
