#pragma once
// Keeps a window's frame rate at the display's refresh rate when the buffer swap does not wait
// for the vertical blank (virtual X servers, some drivers): otherwise the loop redraws as fast
// as it can and keeps the CPU busy for frames nobody sees. After each swap, Wait says how long
// to sleep so that frames start one period apart. A swap that does wait makes the frame a full
// period long already, and then nothing is added.
#include <chrono>

namespace engine {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // refreshHz <= 0 (unknown) means 60.
    explicit FramePacer(int refreshHz = 0);

    // Called once per frame after the swap, with the current time; returns the sleep until the
    // next frame is due (zero when the frame already took its period). A frame that ran late
    // starts the schedule again from now, so a stall is never followed by a burst of frames.
    Clock::duration Wait(Clock::time_point now);

    Clock::duration period() const { return period_; }

private:
    Clock::duration period_;
    Clock::time_point next_{};
    bool started_ = false;
};

}  // namespace engine
