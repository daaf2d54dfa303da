#pragma once
// A particle system script: emits particles over time and in bursts, and moves them every
// frame in the animation step so that the renderer (world or UI canvas) can draw them.
//
// States: stopped (nothing alive, not emitting) -> Play -> playing (emitting while within
// `duration`, or forever when looping) -> Stop(StopEmitting) -> stopping (live particles run
// out their lifetime) -> stopped. Stop(StopEmittingAndClear) goes straight to stopped. Pause
// freezes everything; Play resumes. Particles made by Emit live out their lifetime in any state
// but paused.
#include <span>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/RandomSource.h"
#include "engine/core/Script.h"
#include "engine/fx/EmitParams.h"
#include "engine/fx/Particle.h"
#include "engine/fx/ParticleBurst.h"

namespace engine {

class ParticleSimulator;

enum class ParticleSimulationSpace { Local = 0, World = 1 };
enum class ParticleStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
enum class ParticleShape { None = 0, Cone = 1, Sphere = 2, Hemisphere = 3 };
// What the system does to its node once it has stopped by itself (a non-looping run ended).
enum class ParticleStopAction { None = 0, Disable = 1, Destroy = 2 };

class ParticleSystem : public Script {
    ENGINE_SCRIPT(ParticleSystem)
public:
    ParticleSystem();
    ~ParticleSystem() override;

    // ---- main ----
    float duration = 5;  // seconds per cycle
    bool looping = true;
    bool playOnAwake = true;  // play whenever the node becomes active (re-activation restarts)
    float startDelay = 0;     // seconds after Play before the first cycle
    float startLifetime = 5;  // seconds
    float startSpeed = 5;     // units per second along the shape's direction
    float startSize = 1;
    Color startColor;
    float gravityModifier = 0;  // times Physics::gravity
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    float simulationSpeed = 1;
    bool useUnscaledTime = false;
    int maxParticles = 1000;
    ParticleStopAction stopAction = ParticleStopAction::None;
    bool drawInCanvas = false;  // drawn by the UI canvas (canvas units) instead of the 3D pass
    // ---- emission ----
    bool emissionEnabled = true;
    float rateOverTime = 10;  // particles per second
    std::vector<ParticleBurst> bursts;
    // ---- shape (emits along the node's +Z) ----
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25;  // cone half angle, degrees
    float shapeRadius = 1;

    // ---- control ----
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits now, whatever the state (shape, speed and start values from the system).
    void Emit(int count);
    void Emit(const EmitParams& params, int count);

    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isEmitting() const { return state_ == State::Playing && emittingNow_; }
    bool isStopped() const { return state_ == State::Stopped && particles_.empty(); }
    bool IsAlive() const { return state_ == State::Playing || state_ == State::Paused || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    float time() const { return time_; }

    // The live particles, read only (the renderer draws these).
    std::span<const Particle> particles() const { return particles_; }
    // Copies the live particles into out (resized); returns how many.
    int GetParticles(std::vector<Particle>& out) const;
    // Replaces the live particles with the first `count` of ps (all when count < 0).
    void SetParticles(const std::vector<Particle>& ps, int count = -1);

    // One step of dt seconds (already scaled); the simulator calls it in the animation step.
    // True when a non-looping run just ended by itself.
    bool Simulate(float dt);
    // World position of a particle, whatever the simulation space.
    Vec3 WorldPosition(const Particle& p) const;

    void OnEnable() override;
    void OnDisable() override;
    // Ops for content: PlayEffect-style bindings without arguments.
    void PlayOp() { Play(); }
    void StopOp() { Stop(); }
    void ClearOp() { Clear(); }
    static void Describe(TypeBuilder<ParticleSystem>& t);

private:
    friend class ParticleSimulator;
    enum class State { Stopped, Playing, Paused, Stopping };
    template <typename F>
    void ForSelfAndChildren(bool withChildren, F&& f);
    void PlaySelf();
    void StopSelf(ParticleStopBehavior behavior);
    void EmitOne(const EmitParams* params);
    void EmitSpan(float from, float to);  // emission over cycle time [from, to)

    State state_ = State::Stopped;
    State stateBeforePause_ = State::Stopped;
    bool emittingNow_ = false;
    float time_ = 0;
    float delayLeft_ = 0;
    float emitCarry_ = 0;
    std::vector<Particle> particles_;
    RandomSource rng_;
    int simSlot_ = -1;
    ParticleSimulator* simulator_ = nullptr;
};

}  // namespace engine
