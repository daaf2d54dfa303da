#pragma once
// Writes edits made to a running node back into the content file it came from, as that file
// states them: a node the file defines gets its value changed in place; a node inside a
// template instance gets an override by path (an existing override of that value is changed,
// else one entry is added). Nothing else of the file changes, so a hand-formatted file keeps
// every other byte. Only values that differ from what the file holds are written.
// Before anything is written the new text is loaded and each saved value compared with the
// running one; the file is replaced by a rename, never left half-written. A template already
// loaded takes the saved values too, so the next copy made of it has them.
#include <string>
#include <vector>

namespace engine {

class Node;
class Script;

class EditSaver {
public:
    struct Edit {
        enum class What { Active, Position, Rotation, Scale, Field } what = What::Field;
        const Script* script = nullptr;  // for a field: a script of the node
        std::string field;
        bool operator==(const Edit&) const = default;
    };
    struct Result {
        bool ok = false;
        std::string file;                  // the file written (or that would have been)
        std::string message;               // one line: what was saved, or why nothing was
        std::vector<std::string> written;  // "Animator.speed", "position", ...
    };
    // Never throws; the message says what happened.
    static Result Save(const Node& n, const std::vector<Edit>& edits);
    // "position", "Animator.speed": how a message names an edit.
    static std::string Name(const Edit& e);
};

}  // namespace engine
