#pragma once
// F3 overlay of the window: the last frame times as bars (a line at 16.7 ms) and a line of
// text with the mean frame time and the renderer's counts. Drawn on the window after the
// scene, so screenshots never show it. Other layers add status lines below it (the game shows
// whether it holds network time).
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/QuadBatch.h"

namespace engine {

class FrameTimeOverlay {
public:
    bool visible = false;
    void Add(double milliseconds);
    // Into the bound framebuffer of w x h pixels.
    void Draw(int w, int h);

    // A line drawn under the frame times, asked each time the overlay is drawn; an empty
    // source removes it. Sources are kept for the whole run (one per name).
    static void SetStatusLine(const std::string& name, std::function<std::string()> source);
    static std::vector<std::string> StatusLines();

private:
    std::deque<double> times_;
    QuadBatch batch_;
};

}  // namespace engine
