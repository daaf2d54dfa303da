/*
 * Feeds pointer gestures through the engine's input and checks what two independent listeners make
 * of them: the debug log of SwipeSystem and the on-screen line of SwipeLogText.
 */
#include "game/motion/SwipeSystem.h"

#include <gtest/gtest.h>

#include "game/motion/SwipeLogText.h"
#include "support/TestEngine.h"

namespace {

class SwipeSystemTest : public testing_support::EngineTest {
protected:
    // Each pointer event gets a frame of its own, so press, move and release are seen one after
    // another.
    void Swipe(engine::Vec2 from, engine::Vec2 to) {
        engine::Input::InjectPointerDown(from);
        eng->RunFrame();
        engine::Input::InjectPointerMove((from + to) * 0.5f);
        eng->RunFrame();
        engine::Input::InjectPointerUp(to);
        eng->RunFrame();
    }
};

TEST_F(SwipeSystemTest, LogsEachSwipeWhileListeningAndDebugging) {
    auto* swipes = AddNode("Swipes")->AddScript<SwipeSystem>();
    EXPECT_TRUE(swipes->enabled());
    Swipe({800, 900}, {300, 900});
    EXPECT_FALSE(log.Contains("SwipeSystem.DebugEnabled"));  // debug off: silent

    SwipeSystem::isDebug = true;
    Swipe({800, 900}, {300, 900});
    // The logged vel is the whole displacement, 300 - 800 = -500, not divided by time.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "SwipeSystem.DebugEnabled dir:Left vel:(-500.0, 0.0)")) << log.Dump();
    // Up is growing y, and the larger axis decides: 800 against 20.
    Swipe({500, 400}, {520, 1200});
    EXPECT_TRUE(log.Contains("dir:Up vel:(20.0, 800.0)"));

    swipes->isListeningSwipes = false;
    log.Clear();
    Swipe({500, 1200}, {500, 400});
    EXPECT_FALSE(log.Contains("SwipeSystem.DebugEnabled"));

    // A second instance is refused, and the log names its node.
    AddNode("Second")->AddScript<SwipeSystem>();
    EXPECT_TRUE(log.Contains("Destroying Second, caused by one singleton instance"));
}

TEST_F(SwipeSystemTest, TheOnScreenLineShowsTheLastSwipe) {
    engine::Node* n = AddNode("SwipeLine");
    auto* text = n->AddScript<engine::Text>();
    auto* line = n->AddScript<SwipeLogText>();
    line->text = text;
    Swipe({500, 1200}, {480, 500});
    EXPECT_EQ(text->text, "Swipe Down (-20, -700)");
    EXPECT_EQ(line->count, 1);
}

}  // namespace
