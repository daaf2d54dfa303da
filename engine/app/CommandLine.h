#pragma once
// The program's flags. Parse errors carry a one-line reason; the program exits 2 on them.
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct CommandLine {
    bool headless = false;
    std::optional<int> frames;
    std::optional<double> seconds;
    std::optional<double> fixedDt;
    std::optional<unsigned long long> seed;
    std::string saveDir;
    std::string contentDir = "content";
    bool contentDirGiven = false;  // --content named it; else it is looked for beside the program too
    std::string screenshot;
    bool autoplay = false;
    std::optional<int> levels;
    bool levelsOnly = false;  // the bot keeps to the level loop (no purchases)
    std::string answer = "right";
    std::vector<std::string> debugClasses;
    bool verbose = false;  // the terminal shows info and debug lines too, not only warnings and errors
    bool checkContent = false;
    bool printSchema = false;
    std::string netTimeUrl;
    bool fullscreen = false;
    int width = 540, height = 960;
    bool help = false;
    // Which scene of the project starts: a name or an index (default: scene 0).
    std::string scene;
    // The catalogue level (1-based) the game starts at, on a temporary save unless --save-dir.
    std::optional<int> level;
    // A picture into this folder at each change of the game's state or panels.
    std::string screenshotsDir;
    // Reload changed content files while running.
    bool watch = false;
    // Authoring: load this scene or template in edit mode, run the commands, maybe save it.
    std::string edit;
    std::vector<std::string> runCommands;  // 'Node/Path:Script.Command', in order
    bool save = false;
    // Authoring: a new level file from the story of catalogue level `newLevelFrom` (0: the last).
    bool newLevel = false;
    int newLevelFrom = 0;
    // The advert provider: "none" (nothing is ever ready) or "test" (a test advert on screen).
    std::string ads = "none";
    // A collector the event log is sent to; empty: the stored setting "eventsUrl", else none.
    std::string eventsUrl;

    // Sound ranges of the numeric flags; values outside them are refused with the range.
    static constexpr double kMinFixedDt = 1e-6;  // seconds; smaller frame times never get anywhere
    static constexpr double kMaxFixedDt = 60;
    static constexpr double kMaxSeconds = 1e9;  // about 30 years of game time
    static constexpr int kMaxSize = 16384;      // pixels per side

    // Throws std::invalid_argument with the reason.
    static CommandLine Parse(const std::vector<std::string>& args);
    static const char* Usage();
};

}  // namespace engine
