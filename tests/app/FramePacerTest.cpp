// The window's frame pacing, on a made-up clock: early frames are held to the refresh period,
// frames that already took their period (a swap that waited) are never slowed further, and a
// stall is not made up for with a burst.
#include <gtest/gtest.h>

#include "engine/app/FramePacer.h"

namespace {

using engine::FramePacer;
using namespace std::chrono_literals;

TEST(FramePacer, HoldsEarlySwapsToTheRefreshRateAndNeverSlowsAWaitingOne) {
    EXPECT_EQ(FramePacer(0).period(), FramePacer(60).period()) << "an unknown refresh rate means 60 Hz";
    EXPECT_NEAR(std::chrono::duration<double>(FramePacer(144).period()).count(), 1.0 / 144, 1e-9);

    // A swap that returns at once (1 ms frames): 60 frames take one second, not 60 ms.
    {
        FramePacer p(60);
        FramePacer::Clock::time_point t{};
        for (int i = 0; i < 60; ++i) {
            t += 1ms;        // the frame's own work
            t += p.Wait(t);  // the sleep the window does
        }
        EXPECT_NEAR(std::chrono::duration<double>(t.time_since_epoch()).count(), 59.0 / 60 + 0.001, 0.002);
    }
    // A swap that waits for the vertical blank: frames already a period apart get no sleep.
    {
        FramePacer p(60);
        FramePacer::Clock::time_point t{};
        for (int i = 0; i < 10; ++i) {
            t += p.period();
            EXPECT_EQ(p.Wait(t), FramePacer::Clock::duration::zero()) << "frame " << i;
        }
    }
    // A stall of 200 ms: the next frames are paced from its end, not rushed to catch up.
    {
        FramePacer p(60);
        FramePacer::Clock::time_point t{};
        p.Wait(t);
        t += 200ms;
        EXPECT_EQ(p.Wait(t), FramePacer::Clock::duration::zero());
        t += 1ms;
        EXPECT_EQ(p.Wait(t), p.period() - 1ms);
    }
}

}  // namespace
