#pragma once
// The program shell: parses flags, loads scene 0 of the project and runs frames,
// in a window or headless. Exit codes: 0 success, 2 bad arguments or content, 1 runtime failure.
#include <functional>
#include <string>
#include <vector>

#include "engine/app/CommandLine.h"

namespace engine {

class Engine;

// Layers above the engine (the game's bot, the window) hook into the shell here.
struct AppHooks {
    // After the engine is made and before the first scene loads (settings read by scene scripts).
    std::vector<std::function<void(Engine&, const CommandLine&)>> onConfigured;
    // After the first scene is loaded, before frame 1.
    std::vector<std::function<void(Engine&, const CommandLine&)>> onStarted;
    // Extra content checks for --check-content; each returns error lines.
    std::vector<std::function<std::vector<std::string>(const CommandLine&)>> contentChecks;
    // After every frame of the run, headless or in the window (the frame is drawn by then).
    std::vector<std::function<void(Engine&, const CommandLine&)>> afterFrame;
    // True when a driver (the bot) has finished; the run then ends.
    std::vector<std::function<bool()>> isDone;
    // A windowed runner; returns the exit code. Absent: the shell runs headless.
    std::function<int(Engine&, const CommandLine&, const std::function<bool()>& shouldStop)> windowRunner;
    // Opens the runner's window while the first scene loads; the runner then uses it. The
    // discarder closes it when the runner will not run (the content failed).
    std::function<void(const CommandLine&)> windowPreparer;
    std::function<void()> windowDiscarder;
    // Offscreen rendering for headless runs; returns false when no picture can be made.
    std::function<bool(Engine&, const CommandLine&)> headlessRenderer;
    std::function<bool(const std::string& file)> screenshot;
    static AppHooks& Get();
};

// Scene `nameOrIndex` of the project (an index, a scene's name or its file's stem); -1 with
// the reason when there is none.
int FindProjectScene(const std::string& nameOrIndex, std::string& why);

int RunApp(int argc, char** argv);
int RunApp(const std::vector<std::string>& args);

}  // namespace engine
