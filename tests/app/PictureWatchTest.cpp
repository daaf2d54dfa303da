// A window at rest draws nothing new: the watch says to draw only after a frame that changed
// what the picture is made of, and at least once a second.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "engine/app/PictureWatch.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"

namespace {

using namespace std::chrono_literals;

class PictureWatchTest : public UiTest {};

TEST_F(PictureWatchTest, OnlyAFrameThatChangedSomethingIsDrawn) {
    auto* label = AddRect("Label", nullptr, {0, 0}, {200, 40})->node().AddScript<engine::Text>();
    label->text = "Tap";
    engine::Node* spinner = AddNode("Spinner");
    engine::PictureWatch watch;
    auto now = engine::PictureWatch::Clock::time_point{} + 100s;
    // Runs one engine frame, moves the made-up clock 16 ms and asks the watch. The 14 calls before
    // the final jump add up to 224 ms, well short of a second, so the true answers among them
    // don't come from the timed refresh.
    auto frame = [&](bool busy = false) {
        Frames(1);
        now += 16ms;
        return watch.ShouldDraw(*eng, busy, now);
    };
    EXPECT_TRUE(frame()) << "the first frame";
    EXPECT_FALSE(frame()) << "nothing changed";
    struct Case {
        const char* name;
        std::function<void()> change;
        bool busy = false;
    };
    // The cases run in this order on the same nodes, so the label is hidden only after its other
    // changes. The input case alters nothing and relies on the busy flag alone.
    const Case cases[] = {
        {"a text", [&] { label->text = "Go"; }},
        {"a colour", [&] { label->color = engine::Color{1, 0, 0, 1}; }},
        {"a pose", [&] { spinner->transform.SetLocalEulerAngles({0, 0, 10}); }},
        {"a rectangle", [&] { label->rectTransform()->SetSizeDelta({300, 40}); }},
        {"a widget hidden", [&] { label->node().SetActive(false); }},
        {"input", [] {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_TRUE(frame(c.busy));
        // The still frame also shows that the watch has taken in the change, so the next case's
        // true is its own.
        EXPECT_FALSE(frame()) << "at rest again";
    }
    now += engine::PictureWatch::kMaxRest;
    EXPECT_TRUE(frame()) << "the picture is refreshed at least once a second";
}

}  // namespace
