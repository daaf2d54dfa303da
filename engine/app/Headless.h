#pragma once
// Offscreen GL without a display: EGL's surfaceless Mesa platform (software rendering).
// The context is made once per process and attached to the renderer between Start and Stop,
// so tests can switch pictures on for themselves only.
#include <string>

namespace engine {

class Headless {
public:
    // Makes the context current and attaches it; false with the reason when EGL can't.
    static bool Start(std::string* why = nullptr);
    // Detaches it: the renderer draws nothing until the next Start.
    static void Stop();
    static bool running();
};

}  // namespace engine
