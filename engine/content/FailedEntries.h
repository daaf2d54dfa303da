#pragma once
// While one lives, an entry of a list whose asset fails to load (a level of the catalogue) is
// not logged and left empty but gathered here: the program's start ends on it, with the lines
// --check-content would print, instead of playing with a hole in the list.
#include <string>
#include <vector>

namespace engine {

class FailedEntries {
public:
    FailedEntries();
    ~FailedEntries();
    FailedEntries(const FailedEntries&) = delete;
    FailedEntries& operator=(const FailedEntries&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    std::vector<std::string>* saved_;
};

}  // namespace engine
