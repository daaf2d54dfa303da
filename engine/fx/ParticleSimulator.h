#pragma once
// Moves every active particle system once per frame, in the animation step, and carries out
// the stop actions of systems that finished by themselves.
#include <vector>

#include "engine/core/System.h"

namespace engine {

class Engine;
class ParticleSystem;

class ParticleSimulator : public System {
public:
    explicit ParticleSimulator(Engine& engine);
    ~ParticleSimulator() override;
    static ParticleSimulator* Current() { return current_; }

    void Add(ParticleSystem& ps);
    void Remove(ParticleSystem& ps);
    // Systems enabled on active nodes, for the renderers (world and canvas).
    const std::vector<ParticleSystem*>& systems() const { return systems_; }

    void RunPhase(Phase p) override;

private:
    static ParticleSimulator* current_;
    Engine& engine_;
    std::vector<ParticleSystem*> systems_;
};

}  // namespace engine
