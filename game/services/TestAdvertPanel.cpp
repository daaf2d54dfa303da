/*
 * Runs one advert from Begin to a single answer. The countdown, the close button and the node's
 * destruction all meet in Finish, where running_ lets only the first of them through.
 */
#include "game/services/TestAdvertPanel.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

ENGINE_REGISTER_SCRIPT(TestAdvertPanel)

void TestAdvertPanel::Describe(engine::TypeBuilder<TestAdvertPanel>& t) {
    t.Field("seconds", &TestAdvertPanel::seconds).Range(0.1, 600);
    t.Field("countdownText", &TestAdvertPanel::countdownText);
    t.Field("placementText", &TestAdvertPanel::placementText);
    t.Field("closeButton", &TestAdvertPanel::closeButton);
}

void TestAdvertPanel::Begin(const std::string& placement, std::function<void(bool)> done) {
    done_ = std::move(done);
    remaining_ = seconds;
    running_ = true;
    if (engine::Text* t = placementText.get()) t->text = placement;
    if (engine::Button* b = closeButton.get()) {
        // The listener keeps a Ref and tests it before use, so a press does nothing once the panel
        // is gone.
        engine::Ref<TestAdvertPanel> self(this);
        b->onClick.AddListener([self] {
            if (self) self->Close();
        });
    }
    ShowCountdown();
}

void TestAdvertPanel::ShowCountdown() {
    // Rounds up: 4.2 seconds left reads 5, and 0 is not shown while time remains.
    if (engine::Text* t = countdownText.get()) t->text = fmt::format("Reward in {}", static_cast<int>(std::ceil(remaining_)));
}

void TestAdvertPanel::OnUpdate() {
    if (!running_) return;
    // The game stands still under the advert; its countdown runs on the real clock.
    remaining_ -= engine::Time::unscaledDeltaTime();
    if (remaining_ <= 0) {
        remaining_ = 0;
        Finish(true);
        return;
    }
    ShowCountdown();
}

void TestAdvertPanel::Finish(bool watched) {
    if (!running_) return;
    // Cleared before the node is destroyed, because OnDestroy calls Finish(false), which must then
    // return at once instead of reporting a watched advert as closed.
    running_ = false;
    engine::Destroy(&node());
    // Taken out first: the callback may start the next advert.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(watched);
}

void TestAdvertPanel::OnDestroy() { Finish(false); }
