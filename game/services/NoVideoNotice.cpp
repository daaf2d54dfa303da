/*
 * Puts a notice on screen from a template and takes it down when its countdown ends. Show either
 * refills the countdown of the notice held in g_shown or instantiates a new one, and OnUpdate then
 * counts down and destroys the node.
 */
#include "game/services/NoVideoNotice.h"

#include "engine/content/AssetDatabase.h"
#include "engine/content/NodeTemplate.h"
#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/Time.h"

ENGINE_REGISTER_SCRIPT(NoVideoNotice)

namespace {
engine::Ref<NoVideoNotice> g_shown;
}
ENGINE_ON_RESET({ g_shown.Reset(); });

void NoVideoNotice::Describe(engine::TypeBuilder<NoVideoNotice>& t) { t.Field("seconds", &NoVideoNotice::seconds).Range(0.1, 60); }

NoVideoNotice* NoVideoNotice::Current() { return g_shown.get(); }

void NoVideoNotice::Show() {
    // A notice already marked for destruction would vanish in spite of a refilled countdown, so it
    // is passed over and a new one is made.
    if (NoVideoNotice* n = g_shown.get(); n && !n->node().pendingDestroy()) {
        n->left_ = n->seconds;
        return;
    }
    engine::Node* made = nullptr;
    try {
        auto* tmpl = engine::AssetDatabase::Current().Load<engine::NodeTemplate>(kTemplate);
        if (tmpl && tmpl->root()) made = engine::Instantiate(*tmpl->root());
    } catch (const engine::ContentError& e) {
        for (auto& l : e.lines()) engine::Log::Error(l);
    }
    NoVideoNotice* n = made ? made->GetScript<NoVideoNotice>() : nullptr;
    // A failed load, a template without a root and a root without this script all end here; a node
    // that was made is destroyed so that it does not stay behind.
    if (!n) {
        if (made) engine::Destroy(made);
        engine::Log::ErrorF("{}: no NoVideoNotice at its root", kTemplate);
        return;
    }
    n->left_ = n->seconds;
    g_shown = n;
}

void NoVideoNotice::OnUpdate() {
    if (left_ < 0) return;
    left_ -= engine::Time::deltaTime();
    if (left_ <= 0) {
        // A negative value means "not counting", so another update before the node is gone returns
        // at the top.
        left_ = -1;
        engine::Destroy(&node());
    }
}
