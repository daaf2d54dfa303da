#pragma once
// The web build's window: the page's canvas (WebGL 2), touch and mouse, page visibility, frames
// from the browser. Takes the place of the desktop Window as the shell's window runner.
#include <functional>

namespace engine {

class Engine;
struct CommandLine;

class WebWindow {
public:
    // Starts the page's frame loop and does not return to its caller (the browser drives the
    // frames from then on); returns 1 only when no WebGL 2 context can be made.
    static int Run(Engine& engine, const CommandLine& cl, const std::function<bool()>& shouldStop);
};

}  // namespace engine
