/*
 * Emits, ages and moves the particles of one system, driven by a small state machine. Play, Stop,
 * Pause and Clear change the state of this system or of its whole subtree, while Simulate advances
 * the particles and then the emission clock, handing each stretch of cycle time to EmitSpan. Timed
 * and manual emission both end in EmitOne, which applies the particle cap and draws from the
 * system's own random stream. Simulate returns true only when a playing system runs out by itself,
 * not when it was stopped.
 */
#include "engine/fx/ParticleSystem.h"

#include <algorithm>

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/ResetRegistry.h"
#include "engine/fx/ParticleSimulator.h"
#include "engine/physics/Physics.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(ParticleSystem)

namespace {
// Systems are numbered in construction order per run; with the engine seed that gives each
// its own reproducible stream without drawing from the engine-wide one.
uint64_t g_systemsMade = 0;
}  // namespace
// Without this, a second engine in the same process would number on from the first, and its
// systems would get different random streams.
ENGINE_ON_RESET({ g_systemsMade = 0; });

// The ranges are inclusive and the loader refuses values outside them, so a new enum value for one
// of these fields also needs a wider range here.
void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
    t.Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startDelay", &ParticleSystem::startDelay)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("simulationSpace", &ParticleSystem::simulationSpace).Range(0, 1)
        .Field("simulationSpeed", &ParticleSystem::simulationSpeed)
        .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("stopAction", &ParticleSystem::stopAction).Range(0, 2)
        .Field("drawInCanvas", &ParticleSystem::drawInCanvas)
        .Field("emissionEnabled", &ParticleSystem::emissionEnabled)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("shape", &ParticleSystem::shape).Range(0, 3)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("shapeRadius", &ParticleSystem::shapeRadius);
    t.Op("Play", &ParticleSystem::PlayOp).Op("Stop", &ParticleSystem::StopOp).Op("Clear", &ParticleSystem::ClearOp);
}

ParticleSystem::ParticleSystem() {
    uint64_t seed = Engine::HasCurrent() ? Engine::Current().settings().seed : 1;
    // Multiplying keeps neighbouring seeds apart: with a plain sum, seed 1 with system 2 and seed
    // 2 with system 1 would both give 3. Overflow simply wraps, as the type is unsigned.
    rng_.SetSeed(seed * 0x9E3779B97F4A7C15ull + (++g_systemsMade));
}

ParticleSystem::~ParticleSystem() {
    // The simulator lists systems by raw pointer, so a system still listed must leave before it
    // dies.
    if (simulator_) simulator_->Remove(*this);
}

void ParticleSystem::OnEnable() {
    if (ParticleSimulator* s = ParticleSimulator::Current()) s->Add(*this);
    if (playOnAwake) {
        particles_.clear();
        // Forces a fresh start on every enable; from Playing or Paused, PlaySelf would return
        // early or resume.
        state_ = State::Stopped;
        PlaySelf();
    }
}

void ParticleSystem::OnDisable() {
    if (simulator_) simulator_->Remove(*this);
    StopSelf(ParticleStopBehavior::StopEmittingAndClear);
}

template <typename F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* ps : node().GetScriptsInChildren<ParticleSystem>(true)) f(*ps);
}

// Does nothing while Playing, which includes the time when a one-shot system has stopped emitting
// but still has live particles. Resumes with clock and carry intact if it was paused while
// Playing. From any other state it restarts the cycle and the delay, keeping particles that are
// still alive.
void ParticleSystem::PlaySelf() {
    if (state_ == State::Playing) return;
    if (state_ == State::Paused && stateBeforePause_ == State::Playing) {
        state_ = State::Playing;
        return;
    }
    state_ = State::Playing;
    emittingNow_ = true;
    time_ = 0;
    delayLeft_ = std::max(0.0f, startDelay);
    emitCarry_ = 0;
}

void ParticleSystem::StopSelf(ParticleStopBehavior behavior) {
    emittingNow_ = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) particles_.clear();
    // Stopping lets the remaining particles live out their time; Simulate moves on to Stopped once
    // the last one is gone. Stopping a paused system also ends the pause.
    state_ = particles_.empty() ? State::Stopped : State::Stopping;
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    ForSelfAndChildren(withChildren, [behavior](ParticleSystem& ps) { ps.StopSelf(behavior); });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        // A second Pause must not overwrite the saved state with Paused, or Play would restart the
        // system instead of resuming it.
        if (ps.state_ == State::Paused) return;
        ps.stateBeforePause_ = ps.state_;
        ps.state_ = State::Paused;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        ps.particles_.clear();
        if (ps.state_ == State::Stopping) ps.state_ = State::Stopped;
    });
}

// Ignores the play state, so it works on a stopped system too; Simulate moves those particles
// unless the system is paused.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne(nullptr);
}

void ParticleSystem::Emit(const EmitParams& params, int count) {
    for (int i = 0; i < count; ++i) EmitOne(&params);
}

void ParticleSystem::EmitOne(const EmitParams* params) {
    // At the cap the particle is dropped before any random number is drawn, so it leaves the
    // stream untouched.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Vec3 pos(0), dir(0, 0, 1);
    switch (shape) {
        case ParticleShape::None:
            break;
        case ParticleShape::Cone: {
            Vec2 c = rng_.insideUnitCircle();
            pos = Vec3(c * shapeRadius, 0);
            // Tilt outwards with the distance from the axis, up to the cone's half angle.
            float a = glm::radians(std::clamp(shapeAngle, 0.0f, 90.0f));
            // With an angle of 30, a point on the rim (c = (1,0)) gives (0.5, 0, 0.87), a full 30
            // degree tilt; the centre gives straight ahead along z.
            dir = math::Normalized(Vec3(c * std::sin(a), std::cos(a)));
            break;
        }
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            Vec3 d = rng_.onUnitSphere();
            if (shape == ParticleShape::Hemisphere) d.z = std::fabs(d.z);
            // The cube root spreads the points evenly through the volume: a draw of 0.125 lands at
            // half the radius, and that inner ball holds an eighth of the volume.
            pos = d * (shapeRadius * std::cbrt(rng_.value()));
            dir = d;
            break;
        }
    }
    if (simulationSpace == ParticleSimulationSpace::World) {
        // The position takes the node's full matrix, but the direction only its rotation, so
        // scaling the node does not change the start speed.
        pos = transform().TransformPoint(pos);
        dir = transform().rotation() * dir;
    }
    Particle p;
    if (params && params->position) p.position = params->applyShapeToPosition ? *params->position + pos : *params->position;
    else p.position = pos;
    p.velocity = params && params->velocity ? *params->velocity : dir * startSpeed;
    p.startLifetime = params && params->startLifetime ? *params->startLifetime : startLifetime;
    // A remaining lifetime below the start lifetime makes a particle that begins part-way through
    // its life: 1 of 4 seconds left is an age of 0.75.
    p.remainingLifetime = params && params->remainingLifetime ? *params->remainingLifetime : p.startLifetime;
    p.size = params && params->startSize ? *params->startSize : startSize;
    p.color = params && params->startColor ? *params->startColor : startColor;
    p.randomSeed = rng_.NextUInt();
    if (p.remainingLifetime <= 0) return;  // born dead
    particles_.push_back(p);
}

// Covers cycle times from `from` up to but not including `to`, so a burst on the border of two
// adjoining spans fires once.
void ParticleSystem::EmitSpan(float from, float to) {
    if (!emissionEnabled || to <= from) return;
    emitCarry_ += std::max(0.0f, rateOverTime) * (to - from);
    int n = static_cast<int>(emitCarry_);
    // The fraction waits for the next span: at a rate of 10, a span of 0.25 s gives 2.5, so 2 are
    // born and 0.5 is kept; the next such span gives 3.
    emitCarry_ -= static_cast<float>(n);
    for (int i = 0; i < n; ++i) EmitOne(nullptr);
    for (const ParticleBurst& b : bursts) {
        int cycles = std::max(1, b.cycleCount);
        // The floor keeps the repeat times rising, which the break below depends on.
        float interval = std::max(b.repeatInterval, 1e-4f);
        for (int c = 0; c < cycles; ++c) {
            float bt = b.time + static_cast<float>(c) * interval;
            // With time 0.5, three cycles and an interval of 0.25, the repeats fall at 0.5, 0.75
            // and 1.0; in a cycle of 1 second the last never fires.
            if (bt >= to) break;
            if (bt >= from)
                for (int k = 0; k < b.count; ++k) EmitOne(nullptr);
        }
    }
}

bool ParticleSystem::Simulate(float dt) {
    if (state_ == State::Paused || dt <= 0) return false;
    // Age and move what is alive; the newly born below start moving next frame.
    Vec3 dv = Physics::gravity * (gravityModifier * dt);
    // Compacts in place: survivors slide down over the dead and keep their order.
    size_t w = 0;
    for (size_t i = 0, n = particles_.size(); i < n; ++i) {
        Particle& p = particles_[i];
        p.remainingLifetime -= dt;
        if (p.remainingLifetime <= 0) continue;
        p.velocity += dv;
        p.position += p.velocity * dt;
        if (w != i) particles_[w] = p;
        ++w;
    }
    particles_.resize(w);

    if (state_ == State::Stopping) {
        if (particles_.empty()) state_ = State::Stopped;
        return false;
    }
    if (state_ != State::Playing) return false;
    float step = dt;
    if (delayLeft_ > 0) {
        // Only the time left after the delay emits: 0.1 of delay in a step of 0.25 leaves 0.15.
        float use = std::min(delayLeft_, step);
        delayLeft_ -= use;
        step -= use;
    }
    // A duration of 0 would never use up the step in the loop below. The loop's guard also caps
    // one call at 1000 cycles and drops the rest.
    const float dur = std::max(duration, 0.01f);
    // A frame may cross the end of a cycle (or several, for short loops).
    for (int guard = 0; step > 0 && emittingNow_ && guard < 1000; ++guard) {
        float end = time_ + step;
        if (end < dur) {
            EmitSpan(time_, end);
            time_ = end;
            break;
        }
        EmitSpan(time_, dur);
        // For a 1 second loop at 0.9 with a step of 0.25, this emits 0.9 to 1, then wraps and
        // emits 0 to 0.15.
        step = end - dur;
        if (looping) {
            time_ = 0;
        } else {
            time_ = dur;
            emittingNow_ = false;
        }
    }
    // A one-shot system stays Playing until its last particle dies. The state change makes the
    // true result come once per run.
    if (!emittingNow_ && particles_.empty()) {
        state_ = State::Stopped;
        return true;
    }
    return false;
}

// Replaces the contents of `out` with copies; edits take effect only when handed back through
// SetParticles.
int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    out.assign(particles_.begin(), particles_.end());
    return static_cast<int>(out.size());
}

void ParticleSystem::SetParticles(const std::vector<Particle>& ps, int count) {
    // A negative count takes the whole list and a count too large is cut to its size. maxParticles
    // is not applied here; it only blocks later emission.
    size_t n = count < 0 ? ps.size() : std::min(ps.size(), static_cast<size_t>(count));
    particles_.assign(ps.begin(), ps.begin() + static_cast<std::ptrdiff_t>(n));
    if (particles_.empty() && state_ == State::Stopping) state_ = State::Stopped;
}

// Local particles go through the node's current pose and so follow it; World ones stay where they
// are when the node moves.
Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    return simulationSpace == ParticleSimulationSpace::World ? p.position : transform().TransformPoint(p.position);
}

}  // namespace engine
