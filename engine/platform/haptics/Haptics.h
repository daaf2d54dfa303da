#pragma once
// The one haptic output. Every pulse is logged at debug level and counted, then handed to the
// backend (the window sets an SDL rumble backend; headless runs have none). Whether the player
// wants vibration is decided by the game before it calls Pulse.
#include <array>
#include <functional>

namespace engine {

enum class HapticType { Light, Medium };

class Haptics {
public:
    static void Pulse(HapticType type);
    // None: pulses are only logged and counted.
    static void SetBackend(std::function<void(HapticType)> backend);
    static int Count(HapticType type);
    static void ResetCounts();
    // Clears the counts and the backend (tests).
    static void Reset();

private:
    static std::function<void(HapticType)> backend_;
    static std::array<int, 2> counts_;
};

}  // namespace engine
