/*
 * Reads and writes the clock of the current engine, so everything here except realtimeSinceStartup
 * needs one to exist.
 */
#include "engine/core/Time.h"

#include <chrono>

#include "engine/core/Engine.h"

namespace engine {
namespace {
const TimeState& T() { return Engine::Current().time(); }
const auto g_processStart = std::chrono::steady_clock::now();
}  // namespace

uint64_t Time::frameCount() { return T().frameCount; }
// Inside a fixed step this returns the fixed step length, so movement code scaled by deltaTime
// works from OnFixedUpdate as well as OnUpdate.
float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::time() { return static_cast<float>(T().time); }
double Time::timeAsDouble() { return T().time; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
double Time::unscaledTime() { return T().unscaledTime; }
float Time::timeScale() { return T().timeScale; }
// A negative scale is stored as 0, so game time can stop but not run backwards.
void Time::SetTimeScale(float s) { Engine::Current().time().timeScale = s < 0 ? 0 : s; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
double Time::realtimeSinceStartup() { return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_processStart).count(); }

}  // namespace engine
