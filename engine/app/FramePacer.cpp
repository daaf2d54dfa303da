#include "engine/app/FramePacer.h"

namespace engine {

FramePacer::FramePacer(int refreshHz)
    : period_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / (refreshHz > 0 ? refreshHz : 60)))) {}

FramePacer::Clock::duration FramePacer::Wait(Clock::time_point now) {
    if (!started_) {
        started_ = true;
        next_ = now + period_;
        return Clock::duration::zero();
    }
    if (now >= next_) {
        // On time or late (a swap that waited, or a slow frame): no sleep, schedule from here.
        next_ = now + period_;
        return Clock::duration::zero();
    }
    Clock::duration sleep = next_ - now;
    next_ += period_;
    return sleep;
}

}  // namespace engine
