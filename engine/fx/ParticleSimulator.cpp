/*
 * Steps the listed particle systems during the animation phase, then applies the stop actions of
 * those that finished. Systems add and remove themselves as they are enabled and disabled. Each
 * one stores its simulator and its slot in the list, and both must match the list after every
 * change.
 */
#include "engine/fx/ParticleSimulator.h"

#include "engine/core/Engine.h"
#include "engine/fx/ParticleSystem.h"

namespace engine {

ParticleSimulator* ParticleSimulator::current_ = nullptr;
ENGINE_SYSTEM(ParticleSimulator, 200);

ParticleSimulator::ParticleSimulator(Engine& engine) : engine_(engine) { current_ = this; }

ParticleSimulator::~ParticleSimulator() {
    // Systems may outlive the simulator; without this their destructors would call Remove on a
    // dead object.
    for (ParticleSystem* ps : systems_) ps->simulator_ = nullptr, ps->simSlot_ = -1;
    // A later simulator may have taken over the pointer, which then has to stay.
    if (current_ == this) current_ = nullptr;
}

void ParticleSimulator::Add(ParticleSystem& ps) {
    if (ps.simulator_) return;
    ps.simulator_ = this;
    ps.simSlot_ = static_cast<int>(systems_.size());
    systems_.push_back(&ps);
}

void ParticleSimulator::Remove(ParticleSystem& ps) {
    if (ps.simulator_ != this) return;
    size_t slot = static_cast<size_t>(ps.simSlot_);
    // Order-preserving: systems are simulated, and so draw their random numbers, in a stable order.
    systems_.erase(systems_.begin() + static_cast<std::ptrdiff_t>(slot));
    // The systems behind the gap moved down by one: removing slot 1 of 4 turns slots 2 and 3 into
    // 1 and 2.
    for (size_t i = slot; i < systems_.size(); ++i) systems_[i]->simSlot_ = static_cast<int>(i);
    ps.simulator_ = nullptr;
    ps.simSlot_ = -1;
}

void ParticleSimulator::RunPhase(Phase p) {
    if (p != Phase::Animation) return;
    const TimeState& t = engine_.time();
    std::vector<Ref<ParticleSystem>> finished;
    // Simulate calls no scripts, so the list is stable during this loop.
    for (ParticleSystem* ps : systems_) {
        float dt = (ps->useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime) * ps->simulationSpeed;
        if (ps->Simulate(dt) && ps->stopAction != ParticleStopAction::None) finished.emplace_back(ps);
    }
    // Done after the loop because deactivating or destroying a node can lead to Remove, which
    // would change the list being walked.
    for (auto& ref : finished) {
        ParticleSystem* ps = ref.get();
        // An earlier stop action in this loop may have taken this system with it.
        if (!ps) continue;
        if (ps->stopAction == ParticleStopAction::Disable) ps->node().SetActive(false);
        else if (ps->stopAction == ParticleStopAction::Destroy) engine_.Destroy(&ps->node());
    }
}

}  // namespace engine
