#pragma once
// Whether a frame can have changed the picture, so that a window at rest draws nothing new
// (and its renderer and the GPU rest) while the game itself goes on running each frame.
//
// It compares what the picture is made of with the frame it last drew: every pose (any
// transform set anywhere), the node tree, the scripts that exist, the screen, each canvas's draw
// list and layout, and each widget's look (colour, alpha of its groups, text, sprite, fill). It
// counts as moving while input arrives, a routine runs every frame, or a particle is alive. A
// redraw at least once a second covers whatever it does not see (a material's value set by code).
#include <chrono>
#include <cstdint>

namespace engine {

class Engine;

class PictureWatch {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kMaxRest = std::chrono::seconds(1);

    // Called in the frame's render step; true when the frame is to be drawn. `busy` forces a
    // draw (input this frame, an open overlay).
    bool ShouldDraw(Engine& e, bool busy, Clock::time_point now);

private:
    static uint64_t Signature(Engine& e);
    bool drawn_ = false;
    uint64_t signature_ = 0;
    Clock::time_point lastDraw_{};
};

}  // namespace engine
