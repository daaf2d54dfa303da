/*
 * Holds keyed float curves, evaluates them with cubic Hermite segments and converts them to and
 * from JSON. Keys stay in time order, which the segment search relies on: the constructor sorts,
 * AddKey inserts in place and FromJson refuses unordered input. Each key stores its tangents, and
 * the mode decides how SetAutoTangents fills them. Linear curves run through the same cubic
 * formula as smooth ones and come out straight because their tangents equal the segment's slope.
 */
#include "engine/anim/AnimationCurve.h"

#include "engine/anim/KeySearch.h"
#include "engine/content/FieldTraits.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool operator==(const Keyframe& a, const Keyframe& b) {
    return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent && a.outTangent == b.outTangent;
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys, Mode mode, bool autoTangents) : keys_(std::move(keys)), mode_(mode) {
    // Stable, so two keys at the same time keep their given order and form a jump: the first ends
    // the segment before it, the second starts the one after. FromJson also counts on ordered keys
    // keeping their indices.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    if (autoTangents) SetAutoTangents();
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0}, {t1, v1}}, Mode::Linear, true);
}
// Flat tangents at both ends give a slow start and finish: from 0 to 1, a quarter of the way
// through the value is about 0.156.
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}}, Mode::Smooth, false);
}
AnimationCurve AnimationCurve::Constant(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0}, {t1, v1}}, Mode::Constant, true);
}

bool AnimationCurve::operator==(const AnimationCurve& o) const { return mode_ == o.mode_ && keys_ == o.keys_; }

namespace {
float Slope(const Keyframe& a, const Keyframe& b) {
    float dt = b.time - a.time;
    // Keys at the same time have no slope; 0 avoids dividing by zero.
    return dt > 0 ? (b.value - a.value) / dt : 0;
}
}  // namespace

// Overwrites every key's tangents, including any set by hand.
void AnimationCurve::SetAutoTangents() {
    size_t n = keys_.size();
    for (size_t i = 0; i < n; ++i) {
        Keyframe& k = keys_[i];
        switch (mode_) {
            case Mode::Constant:
                k.inTangent = k.outTangent = 0;
                break;
            case Mode::Linear:
                // An end key has one neighbour, so both its tangents take that segment's slope; a
                // lone key gets 0.
                k.inTangent = i > 0 ? Slope(keys_[i - 1], k) : (i + 1 < n ? Slope(k, keys_[i + 1]) : 0);
                k.outTangent = i + 1 < n ? Slope(k, keys_[i + 1]) : k.inTangent;
                break;
            // For keys (0,0), (1,2), (2,2) the middle tangent is (2 - 0) / (2 - 0) = 1.
            case Mode::Smooth:
                // Interior keys take the slope between their neighbours; the ends are flat.
                k.inTangent = k.outTangent = (i > 0 && i + 1 < n) ? Slope(keys_[i - 1], keys_[i + 1]) : 0;
                break;
        }
    }
}

int AnimationCurve::AddKey(float time, float value) {
    // upper_bound places the new key after any that share its time.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    it = keys_.insert(it, Keyframe{time, value, 0, 0});
    // Neighbours' slopes change with the new key, so tangents are worked out afresh for the whole
    // curve; explicit ones are lost.
    SetAutoTangents();
    return static_cast<int>(it - keys_.begin());
}

// Needs a key at i + 1, which Evaluate ensures by handling both ends itself.
float AnimationCurve::Segment(int i, float t) const {
    const Keyframe& a = keys_[static_cast<size_t>(i)];
    const Keyframe& b = keys_[static_cast<size_t>(i) + 1];
    float dt = b.time - a.time;
    // Holds the left value until the next key. A tangent that is not finite, on either side of the
    // segment, makes a step in the same way, and the dt test keeps the division below valid.
    if (mode_ == Mode::Constant || !(dt > 0) || !std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are per unit of time while s runs from 0 to 1, hence the factor dt. For linear keys
    // (0,0) and (2,4), slope 2, t = 1 gives s = 0.5 and 0.5 + 2 - 0.5 = 2.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

float AnimationCurve::Evaluate(float t) const {
    int hint = 0;
    return Evaluate(t, hint);
}

// The hint is the caller's and is handed on to the segment search; the overload above starts from
// 0 on each call.
float AnimationCurve::Evaluate(float t, int& hint) const {
    if (keys_.empty()) return 0;
    const int i = FindKeySegment(keys_, t, hint);
    // Outside the keys the curve is held flat at its first or last value; it is not extrapolated.
    if (i < 0) return keys_.front().value;
    if (i >= length() - 1) return keys_.back().value;
    return Segment(i, t);
}

const char* AnimationCurve::ModeName(Mode m) {
    switch (m) {
        case Mode::Linear:
            return "linear";
        case Mode::Smooth:
            return "smooth";
        case Mode::Constant:
            return "constant";
    }
    return "?";
}

AnimationCurve AnimationCurve::FromJson(const Json& j) {
    if (!j.is_object()) throw ContentFieldError("/: expected a curve {\"keys\": [[t, v], ...], \"mode\": ...}, got " + JsonExcerpt(j));
    Mode mode = Mode::Smooth;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "keys" && it.key() != "mode") throw ContentFieldError("/" + it.key() + ": unknown curve field");
    if (j.contains("mode")) {
        const Json& m = j["mode"];
        std::string s = m.is_string() ? m.get<std::string>() : "";
        if (s == "linear") mode = Mode::Linear;
        else if (s == "smooth") mode = Mode::Smooth;
        else if (s == "constant") mode = Mode::Constant;
        else throw ContentFieldError("/mode: expected \"linear\", \"smooth\" or \"constant\", got " + JsonExcerpt(m));
    }
    if (!j.contains("keys") || !j["keys"].is_array()) throw ContentFieldError("/keys: expected an array of keys");
    const Json& ks = j["keys"];
    std::vector<Keyframe> keys;
    std::vector<bool> explicitTangents;
    float last = -std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < ks.size(); ++i) {
        const Json& k = ks[i];
        std::string at = "/keys/" + std::to_string(i);
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            throw ContentFieldError(at + ": expected [time, value] or [time, value, inTangent, outTangent], got " + JsonExcerpt(k));
        for (auto& x : k)
            if (!x.is_number()) throw ContentFieldError(at + ": expected numbers, got " + JsonExcerpt(k));
        Keyframe kf{k[0].get<float>(), k[1].get<float>(), 0, 0};
        if (!std::isfinite(kf.time) || !std::isfinite(kf.value)) throw ContentFieldError(at + ": time and value must be finite");
        // Equal times pass, which is how a jump is written.
        if (kf.time < last) throw ContentFieldError(at + ": keys must be in time order");
        last = kf.time;
        if (k.size() == 4) {
            kf.inTangent = k[2].get<float>();
            kf.outTangent = k[3].get<float>();
        }
        keys.push_back(kf);
        explicitTangents.push_back(k.size() == 4);
    }
    // Tangents are derived for the whole curve first, then keys written with four numbers get
    // their own back, so both forms may be mixed in one curve. The indices match because the keys
    // are already in order.
    AnimationCurve c(keys, mode, true);
    for (size_t i = 0; i < keys.size(); ++i)
        if (explicitTangents[i]) {
            c.keys_[i].inTangent = keys[i].inTangent;
            c.keys_[i].outTangent = keys[i].outTangent;
        }
    return c;
}

// Writes four numbers for each key, so derived tangents come back as explicit ones and FromJson
// does not derive them again.
Json AnimationCurve::ToJson() const {
    Json ks = Json::array();
    for (auto& k : keys_) ks.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
    return Json{{"keys", ks}, {"mode", ModeName(mode_)}};
}

}  // namespace engine
