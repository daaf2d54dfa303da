/*
 * Plays clips on a node by holding one state per name and blending the enabled ones into a single
 * pose. Play, CrossFade and Stop just change states; Update then advances time, gathers crossed
 * events, moves fades, writes the pose, rewinds finished states and, last, calls the events. Those
 * three calls also raise a shared generation counter, which tells Update's event loop that a
 * handler has changed what plays, so the rest of its batch is dropped.
 */
#include "engine/anim/Animation.h"

#include <algorithm>

#include "engine/anim/AnimationSystem.h"
#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"
#include "engine/core/Log.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(Animation)

void Animation::Describe(TypeBuilder<Animation>& t) {
    t.Field("clip", &Animation::clip)
        .Field("clips", &Animation::clips)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Field("wrapMode", &Animation::wrapMode).Range(0, 2);
}

// Disabling leaves states as they were, so a state still enabled resumes here instead of giving
// way to the default clip. Sampling at once shows the first pose without waiting for an Update.
void Animation::OnEnable() {
    if (auto* sys = AnimationSystem::Current()) sys->Add(this);
    EnsureStates();
    if (playAutomatically && clip && !IsPlaying() && Play()) Sample();
}

void Animation::OnDisable() {
    if (auto* sys = AnimationSystem::Current()) sys->Remove(this);
}

// A name already held is left alone, so a clip added by code beats a listed one, and the first of
// two listed clips with the same name wins.
void Animation::EnsureStates() {
    for (auto& c : clips)
        if (AnimationClip* a = c.get(); a && !State(a->name())) AddClip(a, a->name());
    if (AnimationClip* a = clip.get(); a && !State(a->name())) AddClip(a, a->name());
}

void Animation::WarnOnce(const std::string& key, const std::string& text) {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    Log::Warning(text);
}

// Replacing a clip reuses the state object: its time, speed, weight and enabled flag carry over,
// and pointers from State() stay good. The pose binding belongs to the clip, so it is renewed with
// it.
void Animation::AddClip(AnimationClip* c, const std::string& name) {
    if (!c) return;
    AnimationState* s = State(name);
    if (!s) {
        states_.push_back(std::make_unique<AnimationState>());
        s = states_.back().get();
        s->name = name;
    }
    s->clip = Ref<AnimationClip>(c);
    s->pose_ = pose_.Bind(*c, node());
}

// Destroys the state, so a pointer got earlier from State() must not be used afterwards.
void Animation::RemoveClip(const std::string& name) {
    states_.erase(std::remove_if(states_.begin(), states_.end(), [&](auto& s) { return s->name == name; }), states_.end());
}

AnimationClip* Animation::GetClip(const std::string& name) const {
    for (auto& s : states_)
        if (s->name == name) return s->clip.get();
    return nullptr;
}

AnimationState* Animation::State(const std::string& name) {
    for (auto& s : states_)
        if (s->name == name) return s.get();
    return nullptr;
}

// The state's own mode wins, then the component's, then the clip's flag: a state at Default under
// a component set to Loop loops even if the clip's loop is false.
bool Animation::Loops(const AnimationState& s) const {
    WrapMode m = s.wrapMode != WrapMode::Default ? s.wrapMode : wrapMode;
    if (m != WrapMode::Default) return m == WrapMode::Loop;
    const AnimationClip* c = s.clip.get();
    return c && c->loop;
}

void Animation::Rewind(AnimationState& s) {
    s.enabled = false;
    s.time = 0;
    s.weight = 0;
    s.fadeRate_ = 0;
    // Back to 1, because Update takes rate 0, target 0 and weight 0 together as a finished
    // fade-out and would stop the state again.
    s.fadeTarget_ = 1;
    s.pendingStart_ = false;
}

bool Animation::Play() {
    AnimationClip* c = clip.get();
    if (!c) {
        WarnOnce("#default", "Animation on '" + node().Path() + "' has no default clip to play");
        return false;
    }
    // Matched by clip, not by name, since AddClip may hold the default clip under another name.
    for (auto& s : states_)
        if (s->clip.get() == c) return Play(s->name);
    AddClip(c, c->name());
    return Play(c->name());
}

bool Animation::Play(const std::string& name) {
    AnimationState* s = State(name);
    if (!s) {
        WarnOnce("clip:" + name, "Animation on '" + node().Path() + "': no clip named '" + name + "'");
        return false;
    }
    for (auto& o : states_)
        if (o.get() != s && o->enabled) Rewind(*o);
    // Only a stopped state gets pendingStart_; setting it on a playing one would repeat an event
    // lying exactly at its current time.
    if (!s->enabled) {
        s->enabled = true;
        s->pendingStart_ = true;
    }
    s->weight = 1;
    s->fadeRate_ = 0;
    s->fadeTarget_ = 1;
    ++generation_;
    return true;
}

void Animation::CrossFade(const std::string& name, float seconds) {
    AnimationState* s = State(name);
    if (!s) {
        WarnOnce("clip:" + name, "Animation on '" + node().Path() + "': no clip named '" + name + "'");
        return;
    }
    // Also keeps the division below from seeing zero.
    if (seconds <= 0) {
        Play(name);
        return;
    }
    if (!s->enabled) {
        s->enabled = true;
        s->pendingStart_ = true;
        s->weight = 0;
    }
    s->fadeTarget_ = 1;
    // The rate covers a full weight of 1 in `seconds`, so a state already at 0.5 with a 0.3 s fade
    // arrives after 0.15 s.
    s->fadeRate_ = 1.0f / seconds;
    for (auto& o : states_)
        if (o.get() != s && o->enabled) {
            o->fadeTarget_ = 0;
            o->fadeRate_ = 1.0f / seconds;
        }
    ++generation_;
}

// No pose is written here, so the node keeps the last one sampled.
void Animation::Stop() {
    for (auto& s : states_) Rewind(*s);
    ++generation_;
}

void Animation::Stop(const std::string& name) {
    if (AnimationState* s = State(name)) Rewind(*s);
    ++generation_;
}

bool Animation::IsPlaying() const {
    for (auto& s : states_)
        if (s->enabled) return true;
    return false;
}

bool Animation::IsPlaying(const std::string& name) const {
    for (auto& s : states_)
        if (s->name == name) return s->enabled;
    return false;
}

void Animation::Sample() {
    pose_.Begin();
    for (auto& s : states_)
        if (s->enabled && s->weight > 0)
            if (const AnimationClip* c = s->clip.get()) pose_.Add(s->pose_, c->LocalTime(s->time, Loops(*s)), s->weight);
    pose_.Apply();
}

void Animation::Update(float dt) {
    events_.clear();
    bool any = false;
    for (auto& sp : states_) {
        AnimationState& s = *sp;
        if (!s.enabled) continue;
        any = true;
        double from = s.time;
        s.time = from + static_cast<double>(dt) * s.speed;
        // Events are only collected here: a handler run now could change states_ while this loop
        // walks it.
        if (const AnimationClip* c = s.clip.get())
            c->ForEachEventCrossed(from, s.time, s.pendingStart_, Loops(s), [&](const ClipEvent& e) {
                events_.push_back({c, &e});
                return true;
            });
        // The first step includes its start time, so an event at 0 fires once; later steps take
        // (from, to].
        s.pendingStart_ = false;
        if (s.fadeRate_ > 0) {
            s.weight = math::MoveTowards(s.weight, s.fadeTarget_, s.fadeRate_ * dt);
            if (s.weight == s.fadeTarget_) s.fadeRate_ = 0;
        }
    }
    if (!any) return;
    Sample();
    // After the end pose is written: a faded-out clip, or a clip played once past its end, stops.
    for (auto& sp : states_) {
        AnimationState& s = *sp;
        if (!s.enabled) continue;
        // With length 1, a step from 0.95 to 1.05 is sampled clamped at 1 and only then rewound.
        if ((s.fadeRate_ == 0 && s.fadeTarget_ == 0 && s.weight == 0) || (!Loops(s) && s.time >= s.length())) Rewind(s);
    }
    if (events_.empty()) return;
    // A handler may re-enter Update, which clears events_, so the loop walks its own batch.
    std::vector<PendingEvent> batch;
    batch.swap(events_);
    const uint64_t gen = generation_;
    Ref<Script> self(this);
    for (auto& e : batch) {
        // A handler may destroy this component, so self is tested before any member is read.
        if (!self || generation_ != gen || !isActiveAndEnabled()) break;
        FireClipEvent(node(), *e.clip, *e.event);
    }
}

}  // namespace engine
