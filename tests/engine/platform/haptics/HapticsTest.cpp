/*
 * Runs one scenario through the static Haptics calls: three pulses must show up in the per-type
 * counts, in the debug log and, in order, in the installed backend.
 */
#include "engine/platform/haptics/Haptics.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

TEST(HapticsTest, EveryPulseIsLoggedCountedAndForwarded) {
    Haptics::Reset();
    LogCapture log;
    std::vector<HapticType> played;
    // The lambda writes to played by reference, so the backend has to be dropped by Reset before
    // played goes out of scope.
    Haptics::SetBackend([&](HapticType t) { played.push_back(t); });

    Haptics::Pulse(HapticType::Medium);
    Haptics::Pulse(HapticType::Light);
    Haptics::Pulse(HapticType::Medium);

    EXPECT_EQ(Haptics::Count(HapticType::Light), 1);
    EXPECT_EQ(Haptics::Count(HapticType::Medium), 2);
    EXPECT_EQ(played, (std::vector<HapticType>{HapticType::Medium, HapticType::Light, HapticType::Medium}));
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Debug);
    EXPECT_EQ(log.Lines()[0].text, "haptic: medium");
    EXPECT_EQ(log.Lines()[1].text, "haptic: light");

    // Clears the counts as well as the backend, so the next Light pulse counts as 1, not 2.
    Haptics::Reset();
    Haptics::Pulse(HapticType::Light);  // no backend: still logged and counted
    EXPECT_EQ(Haptics::Count(HapticType::Light), 1);
    EXPECT_EQ(Haptics::Count(HapticType::Medium), 0);
    EXPECT_EQ(played.size(), 3u);
    Haptics::Reset();
}

}  // namespace
}  // namespace engine
