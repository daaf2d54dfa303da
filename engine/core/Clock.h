#pragma once
// Real-time sources: a monotonic stopwatch and the device wall clock. Both can be
// driven by tests (the network clock and the gift timers are tested against them).
#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

class Clock {
public:
    using SteadyPoint = std::chrono::steady_clock::time_point;
    using SystemPoint = std::chrono::system_clock::time_point;

    static SteadyPoint SteadyNow();
    static SystemPoint UtcNow();
    // Offset of the device's local time from UTC.
    static std::chrono::seconds UtcOffset();
    static int64_t UnixMilliseconds();
    static int64_t UnixSeconds();

    // Test hooks: replace the sources; empty functions restore the real clocks.
    static void SetSteadySource(std::function<SteadyPoint()> f);
    static void SetUtcSource(std::function<SystemPoint()> f);
    static void SetUtcOffset(std::chrono::seconds offset);
    static void ResetSources();
};

// Real elapsed time with a millisecond read-out; pauses and resumes like a stopwatch.
class Stopwatch {
public:
    void Start();
    void Stop();
    void Restart();
    void Reset();
    bool IsRunning() const { return running_; }
    int64_t ElapsedMilliseconds() const;
    double ElapsedSeconds() const;

private:
    Clock::SteadyPoint started_{};
    std::chrono::nanoseconds accumulated_{0};
    bool running_ = false;
};

}  // namespace engine
