/*
 * Builds clips from JSON, maps play time to clip time and delivers clip events to scripts.
 * FromJson checks the top-level fields and hands each curve to LoadCurve and each event to
 * LoadEvent; both look names up in TypeRegistry, so the script types a clip uses must be
 * registered before it loads. A mistake throws ContentFieldError, its text starting with the JSON
 * path of the bad field. ConvertOpArg serves both ends: loading uses it to refuse arguments no
 * operation takes, and FireClipEvent uses it to fit the argument to each script's operation.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <filesystem>

#include "engine/content/FieldTraits.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// The position in this table is the curve's component number: LoadCurve stores it and
// TransformPropertyName reads it back, so "localEulerAngles.y" is 4. Reordering the entries would
// make curves drive the wrong property.
const char* const kTransformProps[9] = {"localPosition.x",    "localPosition.y",    "localPosition.z",
                                        "localEulerAngles.x", "localEulerAngles.y", "localEulerAngles.z",
                                        "localScale.x",       "localScale.y",       "localScale.z"};

// Callers test contains(key) first, so this has only to refuse a value of the wrong type.
std::string Str(const Json& o, const char* key, const std::string& at) {
    const Json& v = o[key];
    if (!v.is_string()) throw ContentFieldError(at + "/" + key + ": expected a string, got " + JsonExcerpt(v));
    return v.get<std::string>();
}

ClipCurve LoadCurve(const Json& c, const std::string& at) {
    if (!c.is_object()) throw ContentFieldError(at + ": expected an object, got " + JsonExcerpt(c));
    ClipCurve out;
    Json curveJson = Json::object();
    for (auto it = c.begin(); it != c.end(); ++it) {
        const std::string& k = it.key();
        // Only these two go on to AnimationCurve::FromJson, which throws on any other field.
        if (k == "keys" || k == "mode") curveJson[k] = it.value();
        else if (k != "path" && k != "property" && k != "script" && k != "field" && k != "material")
            throw ContentFieldError(at + "/" + k + ": unknown curve field");
    }
    if (c.contains("path")) out.path = Str(c, "path", at);
    // "script" and "field" together count as one target. Either alone also counts as one and
    // passes, to be refused further down with a message naming the missing half; "property" beside
    // "material" gives 2 and throws here.
    int targets = int(c.contains("property")) + int(c.contains("script") || c.contains("field")) + int(c.contains("material"));
    if (targets != 1) throw ContentFieldError(at + ": a curve animates exactly one of \"property\", \"script\"+\"field\" or \"material\"");
    if (c.contains("property")) {
        std::string p = Str(c, "property", at);
        if (p == "active") {
            out.target = ClipTarget::Active;
        } else {
            auto* f = std::find(std::begin(kTransformProps), std::end(kTransformProps), p);
            if (f == std::end(kTransformProps))
                throw ContentFieldError(at + "/property: unknown property '" + p +
                                        "' (localPosition.x/y/z, localEulerAngles.x/y/z, localScale.x/y/z or active)");
            out.target = ClipTarget::Transform;
            out.component = static_cast<int>(f - std::begin(kTransformProps));
        }
        out.name = p;
    } else if (c.contains("material")) {
        out.target = ClipTarget::MaterialFloat;
        out.name = Str(c, "material", at);
        if (out.name.empty()) throw ContentFieldError(at + "/material: empty property name");
    } else {
        if (!c.contains("script")) throw ContentFieldError(at + "/script: a field curve names its script type");
        if (!c.contains("field")) throw ContentFieldError(at + "/field: a script curve names its field");
        out.target = ClipTarget::ScriptField;
        out.scriptType = Str(c, "script", at);
        out.name = Str(c, "field", at);
        // Type and field are resolved while loading, so a misspelt name fails with its JSON path
        // instead of leaving a curve that moves nothing.
        const TypeInfo* t = TypeRegistry::Find(out.scriptType);
        if (!t) throw ContentFieldError(at + "/script: no script type '" + out.scriptType + "'");
        const FieldDesc* f = t->FindField(out.name);
        if (!f) throw ContentFieldError(at + "/field: script type '" + out.scriptType + "' has no field '" + out.name + "'");
        // Curves produce floats, so a field can be animated only if it has a number setter.
        if (!f->setNumber)
            throw ContentFieldError(at + "/field: field '" + out.name + "' of '" + out.scriptType + "' is a " + f->typeName +
                                    ", not a float, int or bool");
    }
    // The inner message begins with its own path, such as "/keys/3", so putting `at` in front
    // gives "/curves/2/keys/3: ...".
    try {
        out.curve = AnimationCurve::FromJson(curveJson);
    } catch (const ContentFieldError& e) { throw ContentFieldError(at + e.what()); }
    return out;
}

OpArg ArgFromJson(const Json& a, const std::string& at) {
    if (a.is_null()) return std::monostate{};
    if (a.is_boolean()) return a.get<bool>();
    // Must come before the general number test, which integers pass too. The difference matters
    // later: 2 becomes an int, which also fits a Float operation, while 2.0 becomes a float, which
    // an Int operation refuses.
    if (a.is_number_integer()) return a.get<int>();
    if (a.is_number()) return a.get<float>();
    if (a.is_string()) return a.get<std::string>();
    if (a.is_array() && a.size() == 3 && a[0].is_number() && a[1].is_number() && a[2].is_number())
        return Vec3(a[0].get<float>(), a[1].get<float>(), a[2].get<float>());
    throw ContentFieldError(at + ": an event argument is an int, float, bool, text or 3 numbers, got " + JsonExcerpt(a));
}

ClipEvent LoadEvent(const Json& e, const std::string& at) {
    if (!e.is_object()) throw ContentFieldError(at + ": expected an object, got " + JsonExcerpt(e));
    for (auto it = e.begin(); it != e.end(); ++it)
        if (it.key() != "time" && it.key() != "op" && it.key() != "arg" && it.key() != "script")
            throw ContentFieldError(at + "/" + it.key() + ": unknown event field");
    ClipEvent out;
    if (!e.contains("time") || !e["time"].is_number()) throw ContentFieldError(at + "/time: expected a number");
    out.time = e["time"].get<float>();
    if (!std::isfinite(out.time) || out.time < 0) throw ContentFieldError(at + "/time: must be zero or more");
    if (!e.contains("op")) throw ContentFieldError(at + "/op: missing the operation name");
    out.op = Str(e, "op", at);
    // A missing "arg" and an explicit null both end as monostate, which fits only operations that
    // take no argument.
    out.arg = e.contains("arg") ? ArgFromJson(e["arg"], at + "/arg") : OpArg{};
    if (e.contains("script")) {
        out.scriptType = Str(e, "script", at);
        const TypeInfo* t = TypeRegistry::Find(out.scriptType);
        if (!t) throw ContentFieldError(at + "/script: no script type '" + out.scriptType + "'");
        const OpDesc* op = t->FindOp(out.op);
        if (!op) throw ContentFieldError(at + "/op: script type '" + out.scriptType + "' has no operation '" + out.op + "'");
        OpArg conv;
        if (!ConvertOpArg(out.arg, op->arg, conv))
            throw ContentFieldError(at + "/arg: operation '" + out.op + "' takes " + (op->arg == OpArgKind::None ? "no" : "a") + " " +
                                    (op->arg == OpArgKind::None ? "argument" : std::string(OpArgKindName(op->arg)) + " argument"));
        // Stored in the operation's own kind: a 2 written for a Float operation is kept as 2.0f.
        out.arg = conv;
    } else {
        // Without a script type the node's scripts are only known at bind time; still, an
        // operation no script type has can never be called.
        bool any = false;
        for (const TypeInfo* t : TypeRegistry::All())
            if (const OpDesc* op = t->FindOp(out.op); op) {
                OpArg conv;
                if (ConvertOpArg(out.arg, op->arg, conv)) any = true;
            }
        // The argument stays as written here, since scripts sharing an operation name may take
        // different kinds; FireClipEvent converts it for each script. One match among the
        // registered types is enough to pass.
        if (!any) throw ContentFieldError(at + "/op: no script type has an operation '" + out.op + "' taking this argument");
    }
    return out;
}

}  // namespace

// An index outside 0 to 8 gives "?" instead of reading past the table.
const char* AnimationClip::TransformPropertyName(int component) {
    return component >= 0 && component < 9 ? kTransformProps[component] : "?";
}

std::unique_ptr<AnimationClip> AnimationClip::FromJson(const Json& j) {
    if (!j.is_object()) throw ContentFieldError("/: expected an object");
    // Unknown fields are refused, so a misspelt "lenght" is an error and not a silently derived
    // length.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "kind" && k != "name" && k != "length" && k != "loop" && k != "figure" && k != "curves" && k != "events")
            throw ContentFieldError("/" + k + ": unknown clip field");
    }
    auto clip = std::make_unique<AnimationClip>();
    if (j.contains("name")) clip->SetName(Str(j, "name", ""));
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) throw ContentFieldError("/loop: expected true or false");
        clip->loop = j["loop"].get<bool>();
    }
    // "figure" names the node a shared clip moves; a curve path "@" or "@/ArmL" starts there, so
    // a level whose figure has another name overrides only the clip's "figure".
    std::string figure;
    if (j.contains("figure")) figure = Str(j, "figure", "");
    if (j.contains("curves")) {
        if (!j["curves"].is_array()) throw ContentFieldError("/curves: expected an array");
        for (size_t i = 0; i < j["curves"].size(); ++i) {
            const std::string at = "/curves/" + std::to_string(i);
            clip->curves.push_back(LoadCurve(j["curves"][i], at));
            clip->curves.back().jsonIndex = static_cast<int>(i);
            std::string& path = clip->curves.back().path;
            // The slash is part of the test, so a node whose name merely begins with "@" is still
            // an ordinary path.
            if (path == "@" || path.rfind("@/", 0) == 0) {
                if (figure.empty()) throw ContentFieldError(at + "/path: '" + path + "' starts at the clip's figure, and the clip names none");
                // Only the "@" is cut off: with figure "Hero", "@/ArmL" becomes "Hero/ArmL" and
                // "@" becomes "Hero".
                path = figure + path.substr(1);
            }
        }
    }
    if (j.contains("events")) {
        if (!j["events"].is_array()) throw ContentFieldError("/events: expected an array");
        for (size_t i = 0; i < j["events"].size(); ++i) {
            clip->events.push_back(LoadEvent(j["events"][i], "/events/" + std::to_string(i)));
            // Recorded before the sort below, so later messages can still name the entry's place
            // in the JSON.
            clip->events.back().jsonIndex = static_cast<int>(i);
        }
    }
    // ForEachEventCrossed walks the events in this order. Being stable, the sort lets events at
    // the same time fire in the order they were written.
    std::stable_sort(clip->events.begin(), clip->events.end(), [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    float last = 0;
    for (auto& c : clip->curves) last = std::max(last, c.curve.lastTime());
    for (auto& e : clip->events) last = std::max(last, e.time);
    if (j.contains("length")) {
        // Written as a negated >= so that NaN is refused along with negative numbers.
        if (!j["length"].is_number() || !(j["length"].get<float>() >= 0) || !std::isfinite(j["length"].get<float>()))
            throw ContentFieldError("/length: expected a number of seconds, zero or more");
        clip->length = j["length"].get<float>();
        // Events may lie on the end but not past it: in a looping clip of length 1, an event at
        // 1.5 would fire halfway through the following pass. Curve keys past the end are allowed;
        // LocalTime never reaches them.
        for (auto& e : clip->events)
            if (e.time > clip->length)
                throw ContentFieldError("/events/" + std::to_string(e.jsonIndex) + "/time: " + std::to_string(e.time) +
                                        " lies after the clip's end (" + std::to_string(clip->length) + ")");
    } else {
        // A last key at 1.0 and an event at 1.2 give length 1.2; a clip with neither gets 0.
        clip->length = last;
    }
    return clip;
}

double AnimationClip::LocalTime(double t, bool looping) const {
    // Without this, fmod by zero would give NaN.
    if (length <= 0) return 0;
    if (looping) {
        // Wrapped into (0, length] once play has begun, so a pass that ends exactly on the
        // boundary (or a state put at normalised time 1) shows the end pose.
        double w = std::fmod(t, static_cast<double>(length));
        // fmod keeps the sign of t, so when playing backwards at length 1, t = -0.25 gives -0.25
        // and becomes 0.75.
        if (w < 0) w += length;
        // At length 1, t = 2.25 gives 0.25, while t = 2 leaves a remainder of 0 and returns 1. At
        // t = 0 play has not moved yet, so the start pose is shown.
        return (w == 0 && t > 0) ? static_cast<double>(length) : w;
    }
    return std::clamp(t, 0.0, static_cast<double>(length));
}

// The one conversion made is int to float; otherwise the held type must match the kind exactly. A
// missing argument therefore fits None alone, and a bool never passes for an int. Apart from None,
// `out` is left untouched on failure.
bool ConvertOpArg(const OpArg& in, OpArgKind kind, OpArg& out) {
    switch (kind) {
        case OpArgKind::None:
            out = std::monostate{};
            // An operation without a parameter refuses an event that carries an argument, rather
            // than dropping the argument.
            return std::holds_alternative<std::monostate>(in);
        case OpArgKind::Int:
            if (auto* i = std::get_if<int>(&in)) {
                out = *i;
                return true;
            }
            return false;
        case OpArgKind::Float:
            if (auto* f = std::get_if<float>(&in)) {
                out = *f;
                return true;
            }
            if (auto* i = std::get_if<int>(&in)) {
                out = static_cast<float>(*i);
                return true;
            }
            return false;
        case OpArgKind::Bool:
            if (auto* b = std::get_if<bool>(&in)) {
                out = *b;
                return true;
            }
            return false;
        case OpArgKind::String:
            if (auto* s = std::get_if<std::string>(&in)) {
                out = *s;
                return true;
            }
            return false;
        case OpArgKind::Vec3:
            if (auto* v = std::get_if<Vec3>(&in)) {
                out = *v;
                return true;
            }
            return false;
    }
    return false;
}

// Expects an event that LoadEvent has checked, yet tests operation and argument again for each
// script, because without a script type the load check proves only that some registered type fits.
void FireClipEvent(Node& node, const AnimationClip& clip, const ClipEvent& e) {
    // Handlers may add or remove scripts: walk a snapshot, by Ref.
    std::vector<Ref<Script>> targets;
    for (auto& s : node.scripts())
        if (!s->pendingDestroy() && (e.scriptType.empty() || s->IsA(e.scriptType))) targets.emplace_back(s.get());
    for (auto& r : targets) {
        Script* s = r.get();
        // Empty when a handler earlier in this loop got rid of the script.
        if (!s) continue;
        const OpDesc* op = s->Type().FindOp(e.op);
        if (!op) continue;
        OpArg arg;
        // Converts from the event's own argument each time, so one script's float does not carry
        // over to the next script's int. A script whose operation takes another kind is skipped
        // without a message.
        if (!ConvertOpArg(e.arg, op->arg, arg)) continue;
        // Kept in a named string because Guard receives a bare pointer into it.
        std::string what = "animation event '" + e.op + "' of " + clip.assetPath;
        Engine::Current().Guard(s, what.c_str(), [&] { op->call(*s, arg); });
    }
}

static AssetKindRegistration g_clipKind("clip", [](const std::string& path, const Json* json, LoadContext&) -> std::unique_ptr<Asset> {
    auto clip = AnimationClip::FromJson(*json);
    // Animation holds clips under their names, so an unnamed clip takes its file's: "Walk.json"
    // gives "Walk".
    if (clip->name().empty()) clip->SetName(std::filesystem::path(path).stem().string());
    return clip;
});

}  // namespace engine
