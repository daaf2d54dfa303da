#pragma once
// The content check of the level catalogue: every level template of the main scene's catalogue
// carries what the game needs to play it (viewpoints, ending figures, a sequence with a chooser,
// each mini-game's controller with the parameters and clip events the code relies on, a hand
// with four fingers of which exactly one is right). Run by `tapstory --check-content`.
#include <array>
#include <string>
#include <vector>

namespace engine {
class Node;
class Text;
}

class LevelContentCheck {
public:
    // Error lines "file: node path: reason" for one level template's root.
    // Error lines "file: node path: reason" for one level template's root; `questions` are the
    // chooser panels' question texts by chooser type, to measure a level's own questions.
    static std::vector<std::string> CheckLevel(engine::Node& root, const std::string& file,
                                               const std::array<engine::Text*, 2>* questions = nullptr);
    // Loads scene 0 of the project and checks every entry of its catalogue (none without an
    // EditorDatabase). Scene and asset
    // load errors are left to the content loader's own check.
    static std::vector<std::string> CheckCatalogue();
};
