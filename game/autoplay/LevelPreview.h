#pragma once
// Previewing levels from the command line.
//   --level N          the game starts at catalogue level N (1-based); the program runs it on a
//                      temporary save unless --save-dir names one, so the player's progress is
//                      never touched. A number past the catalogue is exit code 2.
//   --screenshots DIR  a PNG into DIR each time the game's state or a panel changes: each
//                      mini-game's start, each question (a chooser's panel), each ending, each
//                      panel once it is shown and settled. Named
//                      level<L>-step<S>-frame<F>-<what>.png: L the 1-based level, S the mini-games
//                      started so far in it (0 before the first), F the frame, zero-padded so
//                      names sort in order; <what> joins the frame's changes with '+'.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Engine;
struct AppHooks;
struct CommandLine;
}  // namespace engine

class LevelPreview {
public:
    static void InstallHooks(engine::AppHooks& hooks);

    explicit LevelPreview(std::string dir) : dir_(std::move(dir)) {}
    // Looks at the frame just drawn and writes a picture when something changed. Returns the
    // names written (tests).
    std::vector<std::string> AfterFrame(engine::Engine& engine);
    const std::vector<std::string>& written() const { return written_; }
    // The file name for a moment of the game.
    static std::string FileName(int level, int step, uint64_t frame, const std::string& what);

private:
    struct Seen {
        int state = -1;
        uint64_t level = 0;  // instance id of the level node
        uint64_t minigame = 0;
        int step = 0;  // mini-games started in this level
        bool ended = false;
        std::vector<bool> panels;
    };
    std::string dir_;
    Seen seen_;
    std::vector<bool> prevAtRest_;
    std::vector<std::string> written_;
};
