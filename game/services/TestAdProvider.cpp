/*
 * Shows a rewarded advert by instantiating a panel template and giving the panel a callback that
 * frees the provider again. Two things decide readiness: panel_ must be empty, and game time must
 * have reached readyAt_, which is moved ahead at construction and after each panel's report.
 */
#include "game/services/TestAdProvider.h"

#include "engine/content/AssetDatabase.h"
#include "engine/content/ContentError.h"
#include "engine/content/NodeTemplate.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/services/TestAdvertPanel.h"

TestAdProvider::TestAdProvider() : readyAt_(engine::Time::timeAsDouble() + kReadyDelay) {}

// A provider made at game time 12.0 has readyAt_ 13.0 and is ready from then until a panel is
// shown.
bool TestAdProvider::IsRewardedReady() const { return !panel_ && engine::Time::timeAsDouble() >= readyAt_; }

void TestAdProvider::ShowRewarded(const std::string& placement, std::function<void(bool watched)> done) {
    engine::Node* made = nullptr;
    try {
        auto* tmpl = engine::AssetDatabase::Current().Load<engine::NodeTemplate>(kTemplate);
        if (tmpl && tmpl->root()) made = engine::Instantiate(*tmpl->root());
    } catch (const engine::ContentError& e) {
        for (auto& l : e.lines()) engine::Log::Error(l);
    }
    TestAdvertPanel* panel = made ? made->GetScript<TestAdvertPanel>() : nullptr;
    // A failed load, a missing root and a root without the panel script are answered at once with
    // false. panel_ and readyAt_ are untouched, so readiness does not change.
    if (!panel) {
        engine::Log::ErrorF("{}: no TestAdvertPanel at its root; the advert cannot be shown", kTemplate);
        if (made) engine::Destroy(made);
        if (done) done(false);
        return;
    }
    panel_ = panel;
    // A weak pointer, so a running advert does not keep a detached provider alive. If the provider
    // is gone when the panel reports, its state update is skipped and done is still called.
    std::weak_ptr<TestAdProvider> weak = weak_from_this();
    panel->Begin(placement, [weak, done = std::move(done)](bool watched) {
        if (auto self = weak.lock()) {
            // Updated before done, so the caller's callback sees no advert showing; a report at
            // 20.0 makes the next one ready at 21.0.
            self->panel_.Reset();
            self->readyAt_ = engine::Time::timeAsDouble() + kReadyDelay;
        }
        if (done) done(watched);
    });
}
