// A level's clip event shakes the level through the scene's CameraShake.
#include <gtest/gtest.h>

#include "game/fx/CameraShake.h"
#include "game/fx/ShakeRelay.h"
#include "support/TestEngine.h"

using engine::Vec3;

namespace {

// Checks that a relay inside a level's tree makes the tree's root the only target of the scene's
// CameraShake. The relay is first called with no CameraShake present, which must only warn, so
// that half has to come first.
class ShakeRelayTest : public testing_support::EngineTest {};

TEST_F(ShakeRelayTest, ShakesTheRootOfItsTreeAndPutsItBack) {
    ShakeRelay* relay = nullptr;
    engine::Node* level = AddNode("Level1");
    level->transform.SetPosition({1, 2, 3});
    relay = AddNode("Hand", level)->AddScript<ShakeRelay>();
    Frames(1);
    relay->Shake();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "the scene has no CameraShake")) << log.Dump();
    EXPECT_EQ(level->transform.position(), Vec3(1, 2, 3));

    auto* shake = AddNode("CameraShake")->AddScript<CameraShake>();
    shake->duration = 0.2f;
    shake->magnitude = 0.5f;
    Frames(1);
    relay->Shake();
    EXPECT_TRUE(shake->isShaking);
    ASSERT_EQ(shake->targets.size(), 1u);
    EXPECT_EQ(shake->targets[0].get(), level);
    // No frame has run yet: the first offset is applied inside the call.
    EXPECT_NE(level->transform.position(), Vec3(1, 2, 3));
    // About 0.33 s, past the 0.2 s duration.
    Frames(20);
    EXPECT_FALSE(shake->isShaking);
    EXPECT_EQ(level->transform.position(), Vec3(1, 2, 3)) << "back exactly at rest";
}

}  // namespace
