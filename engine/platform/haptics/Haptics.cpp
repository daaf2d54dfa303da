#include "engine/platform/haptics/Haptics.h"

#include "engine/core/ResetRegistry.h"
#include "engine/core/Log.h"

namespace engine {

std::function<void(HapticType)> Haptics::backend_;
std::array<int, 2> Haptics::counts_{};

// Counts start at zero in every fresh run; the backend belongs to the window and stays.
ENGINE_ON_RESET({ Haptics::ResetCounts(); });

void Haptics::Pulse(HapticType type) {
    Log::Debug(type == HapticType::Light ? "haptic: light" : "haptic: medium");
    ++counts_[static_cast<size_t>(type)];
    if (backend_) backend_(type);
}

void Haptics::SetBackend(std::function<void(HapticType)> backend) { backend_ = std::move(backend); }

int Haptics::Count(HapticType type) { return counts_[static_cast<size_t>(type)]; }

void Haptics::ResetCounts() { counts_ = {}; }

void Haptics::Reset() {
    backend_ = nullptr;
    counts_ = {};
}

}  // namespace engine
