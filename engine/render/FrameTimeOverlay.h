#pragma once
// F3 overlay of the window: the last frame times as bars (a line at 16.7 ms) and a line of
// text with the mean frame time and the renderer's counts. Drawn on the window after the
// scene, so screenshots never show it.
#include <deque>

#include "engine/render/QuadBatch.h"

namespace engine {

class FrameTimeOverlay {
public:
    bool visible = false;
    void Add(double milliseconds);
    // Into the bound framebuffer of w x h pixels.
    void Draw(int w, int h);

private:
    std::deque<double> times_;
    QuadBatch batch_;
};

}  // namespace engine
