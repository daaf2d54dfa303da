#pragma once
// What a visible bone copies from its invisible partner (flags). An inspector that ticks every
// flag writes -1, which is read as all four.
enum class SyncTypes : int {
    Position = 1,
    Rotation = 2,
    Scale = 4,
    ActiveState = 8,
};

constexpr int kAllSyncTypes = 15;
inline bool HasSync(SyncTypes set, SyncTypes bit) { return (static_cast<int>(set) & static_cast<int>(bit)) != 0; }
