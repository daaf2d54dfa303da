#pragma once
// A float curve of keyframes (time, value, in and out tangents), evaluated as cubic Hermite
// segments. Clips animate through it and game scripts use it for designer curves.
// JSON: {"keys": [[t, v], [t, v, inTangent, outTangent], ...], "mode": "linear|smooth|constant"}.
// Keys given as [t, v] get tangents from the mode; four numbers keep their own tangents.
#include <limits>
#include <string>
#include <vector>

#include "engine/content/FieldTraits.h"

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key, value per second
    float outTangent = 0;  // slope leaving the key
};

class AnimationCurve {
public:
    enum class Mode { Linear, Smooth, Constant };

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys, Mode mode = Mode::Smooth, bool autoTangents = false);

    // A straight line from (t0, v0) to (t1, v1), flat beyond both ends.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Starts and ends with zero slope.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float v0, float t1, float v1);

    // Clamped to the first and last keys outside their range, so the last key's value is
    // returned exactly from its time on. An empty curve gives 0.
    float Evaluate(float t) const;
    // Same, starting the segment search at `hint` (the last segment used) and updating it.
    float Evaluate(float t, int& hint) const;

    // Inserts a key in time order and recomputes the automatic tangents of its neighbours.
    int AddKey(float time, float value);
    // Tangents of every key from the mode (linear slopes, Catmull-like smooth, or flat).
    void SetAutoTangents();

    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    Mode mode() const { return mode_; }
    void SetMode(Mode m) { mode_ = m; }
    float firstTime() const { return keys_.empty() ? 0 : keys_.front().time; }
    float lastTime() const { return keys_.empty() ? 0 : keys_.back().time; }

    // Throws ContentFieldError naming the JSON path inside the curve ("/keys/2: ...").
    static AnimationCurve FromJson(const Json& j);
    Json ToJson() const;
    static const char* ModeName(Mode m);

    bool operator==(const AnimationCurve&) const;

private:
    float Segment(int i, float t) const;

    std::vector<Keyframe> keys_;
    Mode mode_ = Mode::Smooth;
};

bool operator==(const Keyframe& a, const Keyframe& b);

template <>
struct FieldTraits<AnimationCurve> {
    static constexpr FieldKind kind = FieldKind::Other;
    static const char* Name() { return "AnimationCurve"; }
    static void Load(AnimationCurve& v, const Json& j, LoadContext&) { v = AnimationCurve::FromJson(j); }
    static Json Save(const AnimationCurve& v, SaveContext&) { return v.ToJson(); }
    static void Copy(AnimationCurve& d, const AnimationCurve& s, const CloneMap&) { d = s; }
};

}  // namespace engine
