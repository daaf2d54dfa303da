#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// Bad content: one line per problem, each "file: JSON path: reason".
class ContentError : public std::runtime_error {
public:
    explicit ContentError(std::vector<std::string> lines);
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

}  // namespace engine
