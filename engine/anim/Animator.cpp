/*
 * Plays the states of an AnimatorController on a node: it advances a current state, may fade to a
 * next one, and writes the blend through an AnimationPose. EnsureBound comes first and builds clip
 * handles and parameter values in the controller's index order. Update then steps playback,
 * collects crossed events, starts or ends a fade, samples, and fires the events last, when the
 * pose is already in place. Play and the cross-fade calls replace the playback directly and raise
 * generation_, which stops an event batch that is still running.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"
#include "engine/core/Log.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(Animator)

void Animator::Describe(TypeBuilder<Animator>& t) { t.Field("controller", &Animator::controller).Field("speed", &Animator::speed); }

// The pose is sampled at once, so the node does not show its unanimated pose until the next
// Update. Parameters keep their values over a disable and enable with the same controller.
void Animator::OnEnable() {
    if (auto* sys = AnimationSystem::Current()) sys->Add(this);
    // Game code may play a state before the first enable (a sibling's OnCreate); keep that.
    // Later enables start over from the default state.
    bool first = !everEnabled_;
    everEnabled_ = true;
    // Must be read before EnsureBound, which updates both members. A fresh bind has already
    // entered the default state, so it needs no second restart.
    bool fresh = !bindDone_ || controller.get() != bound_;
    if (!EnsureBound()) return;
    if (!fresh && !first) {
        cur_ = Enter(controller->defaultState, 0);
        fading_ = false;
    }
    Sample();
}

void Animator::OnDisable() {
    if (auto* sys = AnimationSystem::Current()) sys->Remove(this);
}

// Rebuilds everything derived from the controller and drops the running playback. clips_ and
// stateClip_ are indexed by state, params_ by parameter, so each loop has to push exactly one
// entry per item, even for a state without a clip.
void Animator::Rebind() {
    bindDone_ = true;
    bound_ = controller.get();
    clips_.clear();
    pose_.Clear();
    stateClip_.clear();
    params_.clear();
    cur_ = next_ = Playback{};
    fading_ = false;
    AnimatorController* c = controller.get();
    if (!c) return;
    for (auto& st : c->states) {
        const AnimationClip* clip = st.clip.get();
        clips_.push_back(clip);
        stateClip_.push_back(clip ? pose_.Bind(*clip, node()) : -1);
    }
    for (auto& p : c->parameters) {
        ParamValue v;
        switch (p.type) {
            case AnimatorParameterType::Float:
                v.f = p.defaultFloat;
                break;
            case AnimatorParameterType::Int:
                v.i = p.defaultInt;
                break;
            case AnimatorParameterType::Bool:
            case AnimatorParameterType::Trigger:
                v.b = p.defaultBool;
                break;
        }
        params_.push_back(v);
    }
    cur_ = Enter(c->defaultState, 0);
}

// The state's own loop setting wins when present; otherwise the clip's flag decides, and a state
// without a clip does not loop.
bool Animator::LoopsOf(int state) const {
    const AnimatorState& st = bound_->states[static_cast<size_t>(state)];
    if (st.loop) return *st.loop;
    const AnimationClip* c = clips_[static_cast<size_t>(state)];
    return c && c->loop;
}

// Swapping the controller is noticed here by pointer, so callers that need bound_ go through this
// first. With no controller, Rebind leaves bound_ null and the result is false.
bool Animator::EnsureBound() {
    if (!bindDone_ || controller.get() != bound_) Rebind();
    return bound_ != nullptr;
}

// prevTime equals time so that no distance counts as played yet, and pendingStart lets an event
// lying exactly on the entry time fire in the first Step.
Animator::Playback Animator::Enter(int state, double seconds) const {
    Playback p;
    p.state = state;
    p.time = p.prevTime = seconds;
    p.pendingStart = true;
    return p;
}

// Animator speed 2, state speed 0.5 and a speed parameter of 3 give 3, so a step of 0.1 s plays
// 0.3 s. A parameter at 0 holds the state still.
double Animator::EffectiveSpeed(const Playback& p) const {
    const AnimatorState& st = bound_->states[static_cast<size_t>(p.state)];
    double s = static_cast<double>(speed) * st.speed;
    if (st.speedParameter >= 0) s *= params_[static_cast<size_t>(st.speedParameter)].f;
    return s;
}

// Time runs on past the clip's length and is not wrapped here; Sample maps it into the clip.
// prevTime is kept for ExitTimeReached. Events are only queued, since a handler could change the
// playback in mid-step.
void Animator::Step(Playback& p, float dt) {
    if (p.state < 0) return;
    double from = p.time;
    double to = from + static_cast<double>(dt) * EffectiveSpeed(p);
    p.prevTime = from;
    p.time = to;
    if (const AnimationClip* clip = clips_[static_cast<size_t>(p.state)])
        clip->ForEachEventCrossed(from, to, p.pendingStart, LoopsOf(p.state), [&](const ClipEvent& e) {
            events_.push_back({clip, &e});
            return true;
        });
    p.pendingStart = false;
}

// Triggers are only read here, and StartTransition consumes them. For int parameters the threshold
// is truncated, so 2.7 acts as 2 and a value of 3 is greater.
bool Animator::ConditionHolds(const AnimatorCondition& c) const {
    const ParamValue& v = params_[static_cast<size_t>(c.parameter)];
    bool isInt = bound_->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Int;
    switch (c.mode) {
        case AnimatorConditionMode::If:
        case AnimatorConditionMode::Trigger:
            return v.b;
        case AnimatorConditionMode::IfNot:
            return !v.b;
        case AnimatorConditionMode::Greater:
            return isInt ? v.i > static_cast<int>(c.threshold) : v.f > c.threshold;
        case AnimatorConditionMode::Less:
            return isInt ? v.i < static_cast<int>(c.threshold) : v.f < c.threshold;
        case AnimatorConditionMode::Equals:
            return v.i == static_cast<int>(c.threshold);
        case AnimatorConditionMode::NotEquals:
            return v.i != static_cast<int>(c.threshold);
    }
    return false;
}

// Exit times are fractions of the state's length; a state without length is through at once. With
// exit time 0.75 in a loop, going from 1.7 to 1.8 gives floor(1.05) = 1 against floor(0.95) = 0
// and passes, while 1.8 to 1.9 gives 1 against 1 and does not. If other conditions fail in the
// crossing frame, the transition waits for the next pass.
bool Animator::ExitTimeReached(const AnimatorTransition& t) const {
    const AnimatorState& st = bound_->states[static_cast<size_t>(cur_.state)];
    double len = st.Length();
    if (len <= 0) return true;
    double now = cur_.time / len, before = cur_.prevTime / len;
    if (now < t.exitTime) return false;
    if (!st.Loops()) return true;
    // A looping state leaves when play crosses the exit time, in whichever pass.
    return std::floor(now - t.exitTime) > std::floor(before - t.exitTime);
}

// List order is priority: the first transition that fits wins. A negative from matches any current
// state, and one with neither exit time nor conditions passes immediately.
int Animator::PickTransition() const {
    const auto& ts = bound_->transitions;
    for (size_t i = 0; i < ts.size(); ++i) {
        const AnimatorTransition& t = ts[i];
        if (t.from >= 0 && t.from != cur_.state) continue;
        if (t.from < 0 && t.to == cur_.state && !t.canTransitionToSelf) continue;
        if (t.hasExitTime && !ExitTimeReached(t)) continue;
        bool ok = true;
        for (auto& c : t.conditions) ok = ok && ConditionHolds(c);
        if (ok) return static_cast<int>(i);
    }
    return -1;
}

// Only the triggers of the chosen transition are used up; others stay set for later. The offset is
// a fraction of the target's length, so 0.25 into a 2 s state starts at 0.5 s.
void Animator::StartTransition(const AnimatorTransition& t) {
    for (auto& c : t.conditions)
        if (c.mode == AnimatorConditionMode::Trigger) params_[static_cast<size_t>(c.parameter)].b = false;
    double start = static_cast<double>(t.offset) * bound_->states[static_cast<size_t>(t.to)].Length();
    if (t.duration <= 0) {
        cur_ = Enter(t.to, start);
        fading_ = false;
        Step(cur_, 0);  // events at its start time fire this frame
        return;
    }
    next_ = Enter(t.to, start);
    fading_ = true;
    fadeDuration_ = t.duration;
    fadeElapsed_ = 0;
    Step(next_, 0);
}

void Animator::Update(float dt) {
    if (!EnsureBound() || cur_.state < 0) return;
    events_.clear();
    Step(cur_, dt);
    if (fading_) {
        Step(next_, dt);
        // The fade runs on the animator's speed but not on the state's: at speed 2 a 0.3 s fade
        // takes 0.15 s, and at speed 0 it stands still. The absolute value keeps it moving forward
        // in reverse play.
        fadeElapsed_ += dt * std::fabs(speed);
    }
    // Transitions are not considered during a fade, so a running fade is completed unless Play or
    // a cross-fade call replaces it.
    if (!fading_) {
        int t = PickTransition();
        if (t >= 0) {
            const AnimatorTransition& tr = bound_->transitions[static_cast<size_t>(t)];
            // A cut leaves the old state's pose where this frame's time puts it (its end key when
            // its clip is through); a next state that animates less would otherwise keep the
            // previous frame's pose, short of the end by one frame's worth of play.
            if (tr.duration <= 0) Sample();
            StartTransition(tr);
        }
    }
    // next_ has been stepping all along, so it takes over at its present time without a jump. Its
    // own transitions are first looked at in the next Update.
    if (fading_ && fadeElapsed_ >= fadeDuration_) {
        cur_ = next_;
        fading_ = false;
    }
    Sample();
    if (events_.empty()) return;
    // Handlers may play other states, deactivate the node or destroy it: stop the batch then.
    std::vector<PendingEvent> batch;
    // The queue is emptied into a local, so a handler that gets back into this animator cannot
    // alter the list being walked.
    batch.swap(events_);
    const uint64_t gen = generation_;
    Ref<Script> self(this);
    for (auto& e : batch) {
        // self has to be tested first: after a handler destroys this script, reading generation_
        // would touch freed memory.
        if (!self || generation_ != gen || !isActiveAndEnabled()) break;
        FireClipEvent(node(), *e.clip, *e.event);
    }
}

// With 0.1 s of a 0.4 s fade elapsed, next_ weighs 0.25 and cur_ 0.75. A state without a clip adds
// nothing, and since Apply divides by the weight received, properties that only the other state
// animates get its full value.
void Animator::Sample() {
    if (!bound_ || cur_.state < 0) return;
    pose_.Begin();
    float wNext = fading_ && fadeDuration_ > 0 ? std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f) : 0.0f;
    auto add = [&](const Playback& p, float w) {
        int handle = stateClip_[static_cast<size_t>(p.state)];
        if (handle < 0) return;
        pose_.Add(handle, clips_[static_cast<size_t>(p.state)]->LocalTime(p.time, LoopsOf(p.state)), w);
    };
    add(cur_, 1.0f - wNext);
    if (fading_) add(next_, wNext);
    pose_.Apply();
}

// A layer other than 0 is warned about but the state still plays. The new pose is written before
// returning, whereas events at the start time wait for the next Step.
void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    if (!EnsureBound()) {
        WarnOnce("#controller", "Animator on '" + node().Path() + "' has no controller; cannot play '" + stateName + "'");
        return;
    }
    if (layer != 0) WarnOnce("#layer", "Animator on '" + node().Path() + "': only layer 0 exists");
    int s = bound_->FindState(stateName);
    if (s < 0) {
        WarnOnce("state:" + stateName, "Animator on '" + node().Path() + "': no state '" + stateName + "'");
        return;
    }
    ++generation_;
    // Without a given time, playing the state that already runs leaves it going; a different
    // state, or any fade in progress, starts from 0.
    if (normalizedTime == kKeepTime || std::isnan(normalizedTime)) {
        if (fading_ || cur_.state != s) cur_ = Enter(s, 0);
    } else {
        cur_ = Enter(s, static_cast<double>(normalizedTime) * bound_->states[static_cast<size_t>(s)].Length());
    }
    fading_ = false;
    Sample();
}

void Animator::CrossFadeInFixedTime(const std::string& stateName, float seconds, int layer, float fixedTimeOffset) {
    if (!EnsureBound()) {
        WarnOnce("#controller", "Animator on '" + node().Path() + "' has no controller; cannot play '" + stateName + "'");
        return;
    }
    int s = bound_->FindState(stateName);
    if (s < 0) {
        WarnOnce("state:" + stateName, "Animator on '" + node().Path() + "': no state '" + stateName + "'");
        return;
    }
    // A fade without duration is a cut through Play, which wants a fraction: an offset of 0.5 s in
    // a 2 s state becomes 0.25. A zero length would divide by zero, so it passes 0.
    if (seconds <= 0) {
        float len = bound_->states[static_cast<size_t>(s)].Length();
        Play(stateName, layer, len > 0 ? fixedTimeOffset / len : 0);
        return;
    }
    ++generation_;
    if (fading_) cur_ = next_;  // a new fade starts from where the last one was heading
    // Nothing is sampled here; the next Update advances both states and writes the first blend.
    next_ = Enter(s, fixedTimeOffset);
    fading_ = true;
    fadeDuration_ = seconds;
    fadeElapsed_ = 0;
}

// Converts the offset from a fraction to seconds. A missing controller or state is passed on with
// offset 0, so that CrossFadeInFixedTime gives the warning.
void Animator::CrossFade(const std::string& stateName, float seconds, int layer, float normalizedTimeOffset) {
    float offset = 0;
    if (EnsureBound())
        if (int s = bound_->FindState(stateName); s >= 0) offset = normalizedTimeOffset * bound_->states[static_cast<size_t>(s)].Length();
    CrossFadeInFixedTime(stateName, seconds, layer, offset);
}

// ---------------------------------------------------------------- parameters

void Animator::WarnOnce(const std::string& key, const std::string& text) {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    Log::Warning(text);
}

// Gives the index into params_, or -1 after a warning, on which setters do nothing and getters
// return false or zero. It may bind the controller first, which is why the getters are not const.
int Animator::Param(const std::string& name, AnimatorParameterType type, bool anyType) {
    if (!EnsureBound()) {
        WarnOnce("param:" + name, "Animator on '" + node().Path() + "' has no controller; parameter '" + name + "' ignored");
        return -1;
    }
    int i = bound_->FindParameter(name);
    if (i < 0) {
        WarnOnce("param:" + name, "Animator on '" + node().Path() + "': parameter '" + name + "' does not exist");
        return -1;
    }
    auto actual = bound_->parameters[static_cast<size_t>(i)].type;
    if (!anyType && actual != type) {
        WarnOnce("param:" + name, "Animator on '" + node().Path() + "': parameter '" + name + "' is a " +
                                      AnimatorController::TypeName(actual) + ", not a " + AnimatorController::TypeName(type));
        return -1;
    }
    return i;
}

void Animator::SetBool(const std::string& name, bool v) {
    if (int i = Param(name, AnimatorParameterType::Bool); i >= 0) params_[static_cast<size_t>(i)].b = v;
}
bool Animator::GetBool(const std::string& name) {
    // Reads a trigger too: whether it is still waiting for a transition.
    int i = Param(name, AnimatorParameterType::Bool, true);
    if (i < 0) return false;
    auto type = bound_->parameters[static_cast<size_t>(i)].type;
    if (type != AnimatorParameterType::Bool && type != AnimatorParameterType::Trigger) {
        WarnOnce("param:" + name, "Animator on '" + node().Path() + "': parameter '" + name + "' is a " +
                                      AnimatorController::TypeName(type) + ", not a bool");
        return false;
    }
    return params_[static_cast<size_t>(i)].b;
}
void Animator::SetFloat(const std::string& name, float v) {
    if (int i = Param(name, AnimatorParameterType::Float); i >= 0) params_[static_cast<size_t>(i)].f = v;
}
float Animator::GetFloat(const std::string& name) {
    int i = Param(name, AnimatorParameterType::Float);
    return i >= 0 ? params_[static_cast<size_t>(i)].f : 0.0f;
}
void Animator::SetInteger(const std::string& name, int v) {
    if (int i = Param(name, AnimatorParameterType::Int); i >= 0) params_[static_cast<size_t>(i)].i = v;
}
int Animator::GetInteger(const std::string& name) {
    int i = Param(name, AnimatorParameterType::Int);
    return i >= 0 ? params_[static_cast<size_t>(i)].i : 0;
}
// Stays set over any number of frames until a transition that tests it starts or ResetTrigger is
// called.
void Animator::SetTrigger(const std::string& name) {
    if (int i = Param(name, AnimatorParameterType::Trigger); i >= 0) params_[static_cast<size_t>(i)].b = true;
}
void Animator::ResetTrigger(const std::string& name) {
    if (int i = Param(name, AnimatorParameterType::Trigger); i >= 0) params_[static_cast<size_t>(i)].b = false;
}

// ---------------------------------------------------------------- queries

bool Animator::HasState(const std::string& name, int layer) const {
    const AnimatorController* c = controller.get();
    return layer == 0 && c && c->FindState(name) >= 0;
}

bool Animator::HasParameter(const std::string& name) const {
    const AnimatorController* c = controller.get();
    return c && c->FindParameter(name) >= 0;
}

// Before the first bind this returns a default info. normalizedTime counts passes too: 5 s into a
// 2 s state is 2.5. A state without length reports 1, as finished.
AnimatorStateInfo Animator::Info(const Playback& p) const {
    AnimatorStateInfo info;
    const AnimatorController* c = bound_;
    if (!c || p.state < 0) return info;
    const AnimatorState& st = c->states[static_cast<size_t>(p.state)];
    info.name = st.name;
    info.length = st.Length();
    info.loop = st.Loops();
    info.speed = static_cast<float>(EffectiveSpeed(p));
    info.normalizedTime = info.length > 0 ? static_cast<float>(p.time / info.length) : 1.0f;
    return info;
}

// During a fade this is still the state being left.
std::string Animator::GetCurrentStateName(int layer) const { return layer == 0 ? Info(cur_).name : std::string(); }
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const { return layer == 0 ? Info(cur_) : AnimatorStateInfo{}; }
// fading_ is tested because next_ keeps its old contents after a fade has ended.
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const { return layer == 0 && fading_ ? Info(next_) : AnimatorStateInfo{}; }

}  // namespace engine
