/*
 * Checks the exact text DLog writes, a colour tag around a class name and an optional message, and
 * the switch that holds guarded calls back. Tinted carries a class-wide switch and colour, while
 * PerInstance keeps both as ordinary fields. Direct D calls write whatever the switch says; the
 * DLOG macro looks at the switch first.
 */
#include "game/core/DLog.h"

#include <gtest/gtest.h>

#include "engine/core/DebugSwitches.h"
#include "support/TestEngine.h"

namespace {

struct Tinted {
    DLOG_SWITCH(Tinted)
public:
    static void Say(bool value) { DLOG("Say {0},{1}", value, 1.5f); }
    // Counts its own evaluations, so a test can tell whether the macro touched its argument.
    static std::string Expensive(int& calls) {
        ++calls;
        return "costly";
    }
    static void SayExpensive(int& calls) { DLOG("{}", Expensive(calls)); }
};

// Per-instance switch and colour: the line uses the fallback colour whatever the instance holds.
struct PerInstance {
    DLOG_NAME(PerInstance)
public:
    bool isDebug = true;
    engine::Color debugColor{1, 0, 0, 1};
    void Say() const { DLOG("hello"); }
};

}  // namespace

class DLogTest : public testing_support::EngineTest {};

TEST_F(DLogTest, ColourText) {
    struct Case {
        engine::Color c;
        const char* text;
    };
    // Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 7F, 0.1 gives 25.5
    // and so 19. Alpha is ignored. Nothing is clamped, so 2 becomes 510, printed as the three
    // digits 1FE.
    const Case cases[] = {
        {{1, 0.5f, 0, 1}, "#FF7F00"}, {{0, 0, 0, 0}, "#000000"},          {{2, 1, 1, 0}, "#1FEFFFF"},
        {{1, 1, 1, 0.2f}, "#FFFFFF"}, {{0.1f, 0.2f, 0.3f, 1}, "#19334C"},
    };
    for (const auto& c : cases) EXPECT_EQ(DLog::GetColor(c.c), c.text) << c.text;
}

TEST_F(DLogTest, LineLayout) {
    Tinted::debugColor = {1, 0.5f, 0, 1};
    DLog::D<Tinted>("ShowTapToStartPanel");
    DLog::D<Tinted>("");
    DLog::D<Tinted>();
    DLog::D<Tinted>("x", engine::Color(0, 1, 0, 1));
    DLog::D<Tinted>(engine::Color(0, 0, 1, 1));
    PerInstance{}.Say();
    std::vector<std::string> expected = {
        "<color=#FF7F00>Tinted: ShowTapToStartPanel</color>",
        "<color=#FF7F00>Tinted</color>",
        "<color=#FF7F00>Tinted</color>",
        "<color=#00FF00>Tinted: x</color>",
        "<color=#0000FF>Tinted</color>",
        "<color=#ffffff>PerInstance: hello</color>",
    };
    // Asserted rather than expected, because the loop below indexes the log by the expected count.
    ASSERT_EQ(log.Lines().size(), expected.size()) << log.Dump();
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log.Lines()[i].text, expected[i]);
        EXPECT_EQ(log.Lines()[i].level, engine::LogLevel::Info);
    }
}

TEST_F(DLogTest, GuardedCallFormatsNothingWhileOff) {
    int calls = 0;
    Tinted::SayExpensive(calls);
    Tinted::Say(true);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.Lines().empty());
    Tinted::isDebug = true;
    Tinted::SayExpensive(calls);
    Tinted::Say(true);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains("<color=#000000>Tinted: Say True,1.5</color>"));
}

TEST_F(DLogTest, SwitchIsRegisteredByNameAndResetWithTheEngine) {
    EXPECT_TRUE(engine::DebugSwitches::Enable("Tinted"));
    EXPECT_TRUE(Tinted::isDebug);
    Tinted::debugColor = {1, 1, 1, 1};
    // Ending the engine and building a new one puts both statics back to their defaults, so a
    // switch or colour set in one test does not leak into the next.
    eng.reset();
    eng = std::make_unique<engine::Engine>(engine::EngineSettings{.fixedFrameTime = dt});
    EXPECT_FALSE(Tinted::isDebug);
    EXPECT_EQ(Tinted::debugColor, engine::Color(0, 0, 0, 0));
}

TEST_F(DLogTest, UnreadableColourFallsBack) {
    // A channel that is not a number has no hex form, so the line is still written, but in the
    // fallback colour.
    Tinted::debugColor = {std::nanf(""), 0, 0, 1};
    DLog::D<Tinted>("x");
    EXPECT_TRUE(log.Contains("<color=#ffffff>Tinted: x</color>"));
}
