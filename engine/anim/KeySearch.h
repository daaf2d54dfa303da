#pragma once
// The segment search of the keyframed curves (float and rotation keys alike).
#include <algorithm>
#include <vector>

namespace engine {

// Where t lies among keys sorted by `time` (at least one key): -1 up to the first key's time
// (and for NaN), n - 1 from the last key's time on, else the i with keys[i].time <= t <
// keys[i + 1].time. Playback moves forward a little each frame, so `hint` (the segment found
// last time) and the one after it are tried before a binary search; it is updated for an i inside.
template <typename Key>
int FindKeySegment(const std::vector<Key>& keys, float t, int& hint) {
    const int n = static_cast<int>(keys.size());
    if (!(t > keys[0].time)) return -1;
    if (t >= keys[static_cast<size_t>(n - 1)].time) return n - 1;
    int i = std::clamp(hint, 0, n - 2);
    auto in = [&](int s) { return keys[static_cast<size_t>(s)].time <= t && t < keys[static_cast<size_t>(s) + 1].time; };
    if (!in(i)) {
        if (i + 1 <= n - 2 && in(i + 1)) {
            ++i;
        } else {
            auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
            i = static_cast<int>(it - keys.begin()) - 1;
        }
    }
    hint = i;
    return i;
}

}  // namespace engine
