#pragma once
// A clip asset (JSON kind "clip"): curves on properties of nodes below the animated node,
// and events that call operations on the animated node's scripts.
//
//   { "kind": "clip", "length": 1.0, "loop": false,
//     "curves": [
//       { "path": "Hand/Finger", "property": "localPosition.x", "keys": [[0, 0], [1, 2]], "mode": "smooth" },
//       { "path": "", "property": "active", "keys": [[0, 1], [0.5, 0]], "mode": "constant" },
//       { "path": "", "script": "CutMinigame", "field": "t", "keys": [[0, 0], [1, 1]], "mode": "linear" },
//       { "path": "Body", "material": "_OverrideWhite", "keys": [[0, 0], [1, 1]] } ],
//     "events": [ { "time": 1.0, "op": "CompleteMiniGame" },
//                 { "time": 0.5, "op": "PlayFingerAnimation", "arg": 2, "script": "Hand" } ] }
//
// "path" is relative to the animated node ("" is the node itself). Transform properties:
// localPosition.x/y/z, localEulerAngles.x/y/z (degrees), localScale.x/y/z. "length" defaults
// to the last key or event time. Paths can only be checked against a node tree, so they are
// checked when an animator binds the clip; script types, fields and operations are checked here.
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/QuaternionCurve.h"
#include "engine/content/Asset.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class Node;

// Rotation: the node's local rotation as a quaternion curve (imported clips); where a node also
// has Euler-angle curves in play, the quaternion wins. BlendShape: the weight of morph target
// `component` of the node's skinned mesh renderer.
enum class ClipTarget { Transform, Active, ScriptField, MaterialFloat, Rotation, BlendShape };

struct ClipCurve {
    std::string path;  // below the animated node; "" is the node itself
    ClipTarget target = ClipTarget::Transform;
    int component = 0;       // transform: 0-2 position, 3-5 Euler angles, 6-8 scale; blend shape: its index
    std::string scriptType;  // script field: the script's type
    std::string name;        // script field: the field; material: the property
    AnimationCurve curve;
    QuaternionCurve rotation;  // rotation curves
    int jsonIndex = 0;  // position in "curves", for messages
};

struct ClipEvent {
    float time = 0;
    std::string op;
    OpArg arg;               // monostate when the event has no argument
    std::string scriptType;  // empty: every script of the node with an operation of that name
    int jsonIndex = 0;
};

class AnimationClip : public Asset {
public:
    const char* AssetKind() const override { return "clip"; }

    float length = 0;  // seconds
    bool loop = false;
    std::vector<ClipCurve> curves;
    std::vector<ClipEvent> events;  // in time order

    // Builds a clip from its JSON; throws ContentFieldError ("/curves/2/field: ...").
    static std::unique_ptr<AnimationClip> FromJson(const Json& j);

    // Calls fn(event) for each event whose time play crosses when it moves from `from` to `to`
    // seconds since the clip started (not wrapped): times in (from, to], or [from, to] when
    // includeFrom. A looping clip repeats its events every pass, the end of one pass before
    // the start of the next. Stops early when fn returns false.
    template <typename Fn>
    void ForEachEventCrossed(double from, double to, bool includeFrom, bool looping, Fn&& fn) const;

    // Time inside the clip for `t` seconds since it started: wrapped into (0, length] when
    // looping, else clamped to [0, length].
    double LocalTime(double t, bool looping) const;

    static const char* TransformPropertyName(int component);
};

// Converts an event's argument to the kind an operation takes; false when it cannot.
bool ConvertOpArg(const OpArg& in, OpArgKind kind, OpArg& out);
// Calls the event's operation on each script of `node` that has it (and is of the event's
// script type when it names one). Errors thrown by an operation are logged, not passed on.
void FireClipEvent(Node& node, const AnimationClip& clip, const ClipEvent& e);

template <typename Fn>
void AnimationClip::ForEachEventCrossed(double from, double to, bool includeFrom, bool looping, Fn&& fn) const {
    if (events.empty() || to < from) return;
    auto crossed = [&](double at) { return (at > from || (includeFrom && at == from)) && at <= to; };
    const double len = length;
    if (!looping || len <= 0) {
        for (auto& e : events)
            if (crossed(e.time) && !fn(e)) return;
        return;
    }
    // Pass k plays its events at k * length + time; the pass before the one `from` lies in
    // may still own an event at its end.
    long long k0 = static_cast<long long>(std::floor(from / len)) - 1;
    long long k1 = static_cast<long long>(std::floor(to / len));
    if (k0 < 0) k0 = 0;
    constexpr long long kMaxPasses = 10000;  // a runaway speed must not stall the frame
    if (k1 - k0 > kMaxPasses) k0 = k1 - kMaxPasses;
    for (long long k = k0; k <= k1; ++k) {
        double base = static_cast<double>(k) * len;
        for (auto& e : events)
            if (crossed(base + e.time) && !fn(e)) return;
    }
}

}  // namespace engine
