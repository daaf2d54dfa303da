#pragma once
// The player's window (SDL2): portrait 540 x 960 by default, resizable, --size WxH,
// --fullscreen, vsync. Mouse and the first touch drive the engine's pointer (pixels of the
// drawable, origin bottom-left); focus loss and return pause and resume the game; closing the
// window quits. A minimised window stops drawing while the game runs on. F3 shows frame times,
// F12 saves a screenshot into the save directory. Without a display, or when no GL context can
// be made, it says so in one line and runs headless instead.
#include <functional>

namespace engine {

class Engine;
struct CommandLine;

class Window {
public:
    // Opens the display, the window (hidden) and its GL context, so that the caller can load
    // the game meanwhile; Run then shows and uses them. A failure is kept for Run to report.
    static void Prepare(const CommandLine& cl);
    // Closes what Prepare opened, when Run will not be called.
    static void Discard();
    static int Run(Engine& engine, const CommandLine& cl, const std::function<bool()>& shouldStop);
};

}  // namespace engine
