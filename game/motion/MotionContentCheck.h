#pragma once
// The content check of the motion scripts in every scene of the project: a RepeatMoveScript
// needs at least one point on its path (two when it also turns), and a WayLink needs both ends.
// Run by `tapstory --check-content`.
#include <string>
#include <vector>

namespace engine {
class Node;
}

class MotionContentCheck {
public:
    // Error lines "file: node path: reason" for the trees below the given roots.
    static std::vector<std::string> CheckRoots(const std::vector<engine::Node*>& roots, const std::string& file);
    // Every scene of the project; scenes that do not load are left to the loader's own check.
    static std::vector<std::string> CheckProject();
};
