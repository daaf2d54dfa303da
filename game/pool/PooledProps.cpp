/*
 * Cycles copies of one template through a list of spots. OnStart registers the template and takes
 * the first props, then OnUpdate calls Swap on a timer. Both paths end in TakeOne, which appends
 * to out_, so its front is the prop that has been out longest.
 */
#include "game/pool/PooledProps.h"

#include <algorithm>

#include "engine/content/ScriptType.h"
#include "engine/core/Time.h"
#include "engine/core/Log.h"
#include "game/pool/PoolModule.h"

ENGINE_REGISTER_SCRIPT(PooledProps)

void PooledProps::Describe(engine::TypeBuilder<PooledProps>& t) {
    t.Field("propTemplate", &PooledProps::propTemplate);
    t.Field("spots", &PooledProps::spots);
    t.Field("shown", &PooledProps::shown);
    t.Field("interval", &PooledProps::interval);
    t.Field("status", &PooledProps::status);
    // Counts for the inspector, not set by content.
    t.Field("made", &PooledProps::made);
    t.Field("reused", &PooledProps::reused);
    t.Op("Swap", &PooledProps::Swap);
}

void PooledProps::OnStart() {
    if (!propTemplate || spots.empty()) {
        engine::Log::Error("PooledProps: " + node().Path() + ": set propTemplate and at least one spot");
        SetEnabled(false);
        return;
    }
    PoolModule::RegisterTemplate(propTemplate.get());
    for (int i = 0; i < shown; ++i) TakeOne();
}

void PooledProps::OnUpdate() {
    timer_ += engine::Time::deltaTime();
    if (interval > 0 && timer_ >= interval) {
        // Restarting from zero drops the overshoot: with an interval of 1.5, a frame that reaches
        // 1.6 loses 0.1, and a long frame still swaps once.
        timer_ = 0;
        Swap();
    }
}

void PooledProps::Swap() {
    if (!out_.empty()) {
        // Giving back comes before taking, so when no other instance is waiting, the same prop
        // moves on to the next spot.
        if (engine::Node* old = out_.front().get()) PoolModule::Pool(old);
        out_.pop_front();
    }
    TakeOne();
}

void PooledProps::TakeOne() {
    if (!propTemplate || spots.empty()) return;
    engine::Node* prop = PoolModule::Get(propTemplate.get());
    if (!prop) return;
    const uint64_t id = prop->instanceId();
    if (std::find(seen_.begin(), seen_.end(), id) != seen_.end()) ++reused;
    else {
        ++made;
        seen_.push_back(id);
    }
    // With 3 spots, a nextSpot_ of 3 wraps to spot 0. An empty entry leaves the prop where it was
    // but still uses up its turn.
    if (engine::Node* spot = spots[nextSpot_ % spots.size()].get())
        prop->transform.SetPositionAndRotation(spot->transform.position(), spot->transform.rotation());
    ++nextSpot_;
    out_.push_back(prop);
    if (status) status->text = "Props: " + std::to_string(made) + " made, " + std::to_string(reused) + " reused";
}
