/*
 * Supplies steady and wall-clock time, each from a replaceable function with the system clock as
 * fallback, and builds the stopwatch on the steady one. Stopwatch keeps finished spans in
 * accumulated_ and adds the running span only when read.
 */
#include "engine/core/Clock.h"

#include <ctime>

#include "engine/core/ResetRegistry.h"

namespace engine {
namespace {
std::function<Clock::SteadyPoint()> g_steady;
std::function<Clock::SystemPoint()> g_utc;
// A separate flag, because an offset of zero is a valid setting.
bool g_hasOffset = false;
std::chrono::seconds g_offset{0};
}  // namespace

// Engine runs the reset registry when it is built and when it is destroyed, so replacement sources
// must be set after the engine exists.
ENGINE_ON_RESET({ Clock::ResetSources(); });

Clock::SteadyPoint Clock::SteadyNow() { return g_steady ? g_steady() : std::chrono::steady_clock::now(); }
Clock::SystemPoint Clock::UtcNow() { return g_utc ? g_utc() : std::chrono::system_clock::now(); }

// Taken from the device's zone at the real current time, with daylight saving included: two hours
// ahead of UTC gives 7200. A replaced UTC source does not affect it.
std::chrono::seconds Clock::UtcOffset() {
    if (g_hasOffset) return g_offset;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::seconds(local.tm_gmtoff);
}

int64_t Clock::UnixMilliseconds() { return std::chrono::duration_cast<std::chrono::milliseconds>(UtcNow().time_since_epoch()).count(); }
int64_t Clock::UnixSeconds() { return std::chrono::duration_cast<std::chrono::seconds>(UtcNow().time_since_epoch()).count(); }

void Clock::SetSteadySource(std::function<SteadyPoint()> f) { g_steady = std::move(f); }
void Clock::SetUtcSource(std::function<SystemPoint()> f) { g_utc = std::move(f); }
void Clock::SetUtcOffset(std::chrono::seconds offset) {
    g_hasOffset = true;
    g_offset = offset;
}
void Clock::ResetSources() {
    g_steady = nullptr;
    g_utc = nullptr;
    g_hasOffset = false;
}

// Starting a running stopwatch must not move started_, or the time since the first start would be
// lost.
void Stopwatch::Start() {
    if (running_) return;
    started_ = Clock::SteadyNow();
    running_ = true;
}
void Stopwatch::Stop() {
    if (!running_) return;
    accumulated_ += Clock::SteadyNow() - started_;
    running_ = false;
}
void Stopwatch::Restart() {
    // running_ has to be cleared here, because Start returns at once on a running stopwatch.
    accumulated_ = std::chrono::nanoseconds{0};
    running_ = false;
    Start();
}
void Stopwatch::Reset() {
    accumulated_ = std::chrono::nanoseconds{0};
    running_ = false;
}
int64_t Stopwatch::ElapsedMilliseconds() const {
    // Works on a copy, so reading never changes the total: 300 ms before a stop and 200 ms since
    // the next start read as 500.
    auto d = accumulated_;
    if (running_) d += Clock::SteadyNow() - started_;
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}
double Stopwatch::ElapsedSeconds() const {
    auto d = accumulated_;
    if (running_) d += Clock::SteadyNow() - started_;
    return std::chrono::duration<double>(d).count();
}

}  // namespace engine
