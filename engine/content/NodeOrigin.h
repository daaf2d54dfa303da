#pragma once
// Where a node of the running game came from: the content file its tree was made from and the
// node's path inside that file. The inspector shows references by it and saves edits through it.
#include <string>

namespace engine {

class Node;

struct NodeOrigin {
    std::string file;                // "levels/level3.json"; empty for a node made in play
    const Node* fileRoot = nullptr;  // the running node that the file's root (or one of its roots) became
    std::string rootName;            // that root's name in the file: "Level3", not "Level3(Clone)"
    std::string inner;               // the path below it ("Hand/Fingers"); empty for the root itself
    bool isTemplate = false;         // a template file (one root); else a scene file

    bool fromFile() const { return !file.empty(); }
    // How the file's own references name the node: "Level3/Hand/Fingers".
    std::string PathInFile() const;
    // For people: "levels/level3.json: Level3/Hand/Fingers", the path as the file's own
    // references write it. A node made in play: its path in the running scene and "(made in play)".
    std::string Label(const Node& n) const;

    static NodeOrigin Of(const Node& n);
};

}  // namespace engine
