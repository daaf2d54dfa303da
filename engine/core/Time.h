#pragma once
// Frame time as the scripts read it. The values stay the same through every step of a frame.
#include <cstdint>

namespace engine {

struct TimeState {
    uint64_t frameCount = 0;
    float deltaTime = 0;  // seconds, scaled
    double time = 0;      // seconds of game time since start
    float unscaledDeltaTime = 0;
    double unscaledTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;  // the physics step
    double fixedTime = 0;
    float maximumDeltaTime = 1.0f / 3.0f;
    bool inFixedStep = false;
};

class Time {
public:
    static uint64_t frameCount();
    static float deltaTime();
    static float time();
    static double timeAsDouble();
    static float unscaledDeltaTime();
    static double unscaledTime();
    static float timeScale();
    static void SetTimeScale(float s);
    static float fixedDeltaTime();
    // Seconds of real time since the process started (a monotonic clock).
    static double realtimeSinceStartup();
};

}  // namespace engine
