/*
 * Builds an AnimatorController from JSON, throwing a ContentFieldError that starts with the JSON
 * path of the offending field. FromJson reads parameters first, then states, then transitions,
 * because later sections name items of earlier ones and those names are resolved at once to
 * indices into the vectors. The helpers check single fields and build one parameter or condition
 * each. The first error ends the load, so a caller gets a finished controller or an exception. The
 * registration at the end ties the loader to its asset kind.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>

#include "engine/content/FieldTraits.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/AssetRef.h"

namespace engine {
namespace {

// Refuses keys outside the list, so a misspelt field is an error instead of silently leaving a
// default in place. With at "/states/0" and a key "sped", the message is "/states/0/sped: unknown
// state field". Callers check that o is an object first.
void OnlyKeys(const Json& o, const std::string& at, std::initializer_list<const char*> keys, const char* what) {
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool ok = false;
        for (const char* k : keys) ok = ok || it.key() == k;
        if (!ok) throw ContentFieldError(at + "/" + it.key() + ": unknown " + what + " field");
    }
}

// For required fields: a missing key throws, while an empty string is accepted as a value.
std::string Str(const Json& o, const char* key, const std::string& at) {
    if (!o.contains(key)) throw ContentFieldError(at + "/" + key + ": missing");
    const Json& v = o[key];
    if (!v.is_string()) throw ContentFieldError(at + "/" + key + ": expected a string, got " + JsonExcerpt(v));
    return v.get<std::string>();
}

// For optional fields: only an absent key gives def, so an explicit null is an error.
float Num(const Json& o, const char* key, const std::string& at, float def) {
    if (!o.contains(key)) return def;
    const Json& v = o[key];
    // The type test comes first so that get is never tried on a non-number. Finiteness is tested
    // on the float, so 1e300, which fits a double but not a float, is refused too.
    if (!v.is_number() || !std::isfinite(v.get<float>()))
        throw ContentFieldError(at + "/" + key + ": expected a number, got " + JsonExcerpt(v));
    return v.get<float>();
}

// Fills only the default field that belongs to the parameter's type; the others keep their initial
// values.
AnimatorParameter LoadParameter(const Json& p, const std::string& at) {
    if (!p.is_object()) throw ContentFieldError(at + ": expected an object");
    OnlyKeys(p, at, {"name", "type", "default"}, "parameter");
    AnimatorParameter out;
    out.name = Str(p, "name", at);
    std::string t = Str(p, "type", at);
    // Null here means the key is absent. A "default" of JSON null still gives a pointer, and then
    // fails the type check of its branch.
    const Json* d = p.contains("default") ? &p["default"] : nullptr;
    if (t == "float") {
        out.type = AnimatorParameterType::Float;
        out.defaultFloat = Num(p, "default", at, 0);
    } else if (t == "int") {
        out.type = AnimatorParameterType::Int;
        // The JSON number itself must be an integer: 2 passes, 2.0 does not.
        if (d && !d->is_number_integer()) throw ContentFieldError(at + "/default: expected an integer, got " + JsonExcerpt(*d));
        out.defaultInt = d ? d->get<int>() : 0;
    } else if (t == "bool") {
        out.type = AnimatorParameterType::Bool;
        if (d && !d->is_boolean()) throw ContentFieldError(at + "/default: expected true or false, got " + JsonExcerpt(*d));
        out.defaultBool = d ? d->get<bool>() : false;
    } else if (t == "trigger") {
        out.type = AnimatorParameterType::Trigger;
        if (d && !d->is_boolean()) throw ContentFieldError(at + "/default: expected true or false, got " + JsonExcerpt(*d));
        // A trigger has no default field of its own and shares defaultBool with bools, so it can
        // start out set.
        out.defaultBool = d ? d->get<bool>() : false;
    } else {
        throw ContentFieldError(at + "/type: expected \"bool\", \"float\", \"int\" or \"trigger\", got \"" + t + "\"");
    }
    return out;
}

// Resolves the parameter first, since its type decides which comparisons are legal and how the
// value is stored. The parameters of c must therefore be complete before this runs.
AnimatorCondition LoadCondition(const AnimatorController& c, const Json& j, const std::string& at) {
    if (!j.is_object()) throw ContentFieldError(at + ": expected an object");
    OnlyKeys(j, at, {"param", "equals", "notEquals", "greater", "less"}, "condition");
    std::string name = Str(j, "param", at);
    AnimatorCondition out;
    out.parameter = c.FindParameter(name);
    if (out.parameter < 0) throw ContentFieldError(at + "/param: no parameter '" + name + "'");
    const AnimatorParameter& p = c.parameters[static_cast<size_t>(out.parameter)];
    std::vector<std::string> ops;
    for (const char* k : {"equals", "notEquals", "greater", "less"})
        if (j.contains(k)) ops.push_back(k);
    // Two bounds on one value, such as greater 1 and less 5, have to be written as two conditions
    // in the transition's list.
    if (ops.size() > 1) throw ContentFieldError(at + ": a condition has one comparison");
    std::string op = ops.empty() ? "" : ops[0];
    // v is null exactly when no comparison was given. Each case below tests op before it touches
    // v, and that order must stay.
    const Json* v = op.empty() ? nullptr : &j[op];
    // Only builds the error, the caller throws it. The path ends in the comparison's key if there
    // is one, as in "/transitions/0/conditions/1/equals: ...", and otherwise stops at the
    // condition.
    auto bad = [&](const std::string& why) { return ContentFieldError(at + (op.empty() ? "" : "/" + op) + ": " + why); };
    switch (p.type) {
        case AnimatorParameterType::Trigger:
            if (!op.empty()) throw bad("trigger '" + name + "' takes no comparison");
            out.mode = AnimatorConditionMode::Trigger;
            break;
        case AnimatorParameterType::Bool:
            if (op != "equals" || !v->is_boolean()) throw bad("bool '" + name + "' is tested with \"equals\": true or false");
            // The expected value is folded into the mode, so a bool condition leaves threshold
            // unused at 0.
            out.mode = v->get<bool>() ? AnimatorConditionMode::If : AnimatorConditionMode::IfNot;
            break;
        case AnimatorParameterType::Float:
            // Any JSON number will do here, so "greater": 1 on a float parameter gives a threshold
            // of 1.0.
            if ((op != "greater" && op != "less") || !v->is_number())
                throw bad("float '" + name + "' is tested with \"greater\" or \"less\" and a number");
            out.mode = op == "greater" ? AnimatorConditionMode::Greater : AnimatorConditionMode::Less;
            out.threshold = v->get<float>();
            break;
        case AnimatorParameterType::Int:
            if (op.empty() || !v->is_number_integer())
                throw bad("int '" + name + "' is tested with \"equals\", \"notEquals\", \"greater\" or \"less\" and an integer");
            out.mode = op == "equals"      ? AnimatorConditionMode::Equals
                       : op == "notEquals" ? AnimatorConditionMode::NotEquals
                       : op == "greater"   ? AnimatorConditionMode::Greater
                                           : AnimatorConditionMode::Less;
            out.threshold = static_cast<float>(v->get<int>());
            break;
    }
    return out;
}

}  // namespace

// The state's own setting wins whenever it is present, even as false: loop false on a looping clip
// gives false. Without a setting and without a clip the state does not loop.
bool AnimatorState::Loops() const {
    if (loop) return *loop;
    const AnimationClip* c = clip.get();
    return c && c->loop;
}

// The clip's own length, with the state's speed not applied.
float AnimatorState::Length() const {
    const AnimationClip* c = clip.get();
    return c ? c->length : 1.0f;
}

// A linear search giving the index, or -1 if the name is unknown. FromJson refuses duplicate
// names, so in a loaded controller the first match is the only one.
int AnimatorController::FindState(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(const std::string& name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// Gives the same words that the "type" field accepts in JSON.
const char* AnimatorController::TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

std::unique_ptr<AnimatorController> AnimatorController::FromJson(const Json& j, LoadContext& ctx) {
    if (!j.is_object()) throw ContentFieldError("/: expected an object");
    OnlyKeys(j, "", {"kind", "figure", "parameters", "states", "transitions", "defaultState"}, "controller");
    // A controller's "figure" is handed to every clip it plays (see the clip's "figure").
    std::string figure;
    if (j.contains("figure")) figure = Str(j, "figure", "");
    auto c = std::make_unique<AnimatorController>();
    auto arr = [&](const char* key) -> const Json& {
        // Static because the lambda returns a reference: an absent section yields this shared
        // empty array, which outlives the call.
        static const Json empty = Json::array();
        if (!j.contains(key)) return empty;
        if (!j[key].is_array()) throw ContentFieldError(std::string("/") + key + ": expected an array");
        return j[key];
    };
    const Json& params = arr("parameters");
    for (size_t i = 0; i < params.size(); ++i) {
        std::string at = "/parameters/" + std::to_string(i);
        AnimatorParameter p = LoadParameter(params[i], at);
        if (c->FindParameter(p.name) >= 0) throw ContentFieldError(at + "/name: parameter '" + p.name + "' appears twice");
        c->parameters.push_back(std::move(p));
    }
    const Json& states = arr("states");
    // This also keeps defaultState valid when the file does not set it, since index 0 then always
    // exists.
    if (states.empty()) throw ContentFieldError("/states: a controller needs at least one state");
    for (size_t i = 0; i < states.size(); ++i) {
        std::string at = "/states/" + std::to_string(i);
        const Json& s = states[i];
        if (!s.is_object()) throw ContentFieldError(at + ": expected an object");
        OnlyKeys(s, at, {"name", "clip", "speed", "speedParameter", "loop"}, "state");
        AnimatorState st;
        st.name = Str(s, "name", at);
        if (c->FindState(st.name) >= 0) throw ContentFieldError(at + "/name: state '" + st.name + "' appears twice");
        // A null clip counts as absent and leaves the state without one.
        if (s.contains("clip") && !s["clip"].is_null()) {
            const Json& cj = s["clip"];
            std::string path;
            if (cj.is_string()) path = cj.get<std::string>();
            else if (cj.is_object() && cj.contains("asset") && cj["asset"].is_string()) {
                try {
                    path = AssetRefPath(cj);
                } catch (const ContentFieldError& e) { throw ContentFieldError(at + "/clip" + e.what()); }
            } else throw ContentFieldError(at + "/clip: expected a clip path or {\"asset\": path}, got " + JsonExcerpt(cj));
            // The figure travels inside the asset path: the path is opened into a reference, an
            // override for "figure" is appended after any it already has, and the result is packed
            // into a path again. An empty figure acts like none and leaves the path as written.
            if (!figure.empty()) {
                Json ref = AssetRefOf(path);
                if (!ref.contains("overrides")) ref["overrides"] = Json::array();
                ref["overrides"].push_back({{"path", "figure"}, {"value", figure}});
                path = AssetRefPath(ref);
            }
            try {
                // Clips load along with the controller, so a clip's field error fails the whole
                // load, prefixed with the state that names it.
                st.clip = Ref<AnimationClip>(ctx.LoadAsset<AnimationClip>(path));
            } catch (const ContentFieldError& e) { throw ContentFieldError(at + "/clip: " + e.what()); }
        }
        st.speed = Num(s, "speed", at, 1);
        if (s.contains("speedParameter")) {
            std::string pn = Str(s, "speedParameter", at);
            st.speedParameter = c->FindParameter(pn);
            if (st.speedParameter < 0) throw ContentFieldError(at + "/speedParameter: no parameter '" + pn + "'");
            if (c->parameters[static_cast<size_t>(st.speedParameter)].type != AnimatorParameterType::Float)
                throw ContentFieldError(at + "/speedParameter: parameter '" + pn + "' is not a float");
        }
        // Left unset when absent, which is different from false: only then does the clip's own
        // flag decide.
        if (s.contains("loop")) {
            if (!s["loop"].is_boolean()) throw ContentFieldError(at + "/loop: expected true or false");
            st.loop = s["loop"].get<bool>();
        }
        c->states.push_back(std::move(st));
    }
    if (j.contains("defaultState")) {
        std::string d = Str(j, "defaultState", "");
        c->defaultState = c->FindState(d);
        if (c->defaultState < 0) throw ContentFieldError("/defaultState: no state '" + d + "'");
    }
    const Json& trans = arr("transitions");
    // Kept apart while reading so that both groups hold their file order when joined below.
    std::vector<AnimatorTransition> fromAny, fromState;
    for (size_t i = 0; i < trans.size(); ++i) {
        std::string at = "/transitions/" + std::to_string(i);
        const Json& t = trans[i];
        if (!t.is_object()) throw ContentFieldError(at + ": expected an object");
        OnlyKeys(t, at, {"from", "to", "conditions", "exitTime", "hasExitTime", "duration", "offset", "canTransitionToSelf"}, "transition");
        AnimatorTransition tr;
        std::string from = Str(t, "from", at);
        // Tested before the state names, so "any" in "from" is always the wildcard. In "to" it
        // gets no special treatment and is looked up as a state name.
        if (from == "any") {
            tr.from = -1;
        } else {
            tr.from = c->FindState(from);
            if (tr.from < 0) throw ContentFieldError(at + "/from: no state '" + from + "'");
        }
        std::string to = Str(t, "to", at);
        tr.to = c->FindState(to);
        if (tr.to < 0) throw ContentFieldError(at + "/to: no state '" + to + "'");
        if (t.contains("conditions")) {
            if (!t["conditions"].is_array()) throw ContentFieldError(at + "/conditions: expected an array");
            for (size_t k = 0; k < t["conditions"].size(); ++k)
                tr.conditions.push_back(LoadCondition(*c, t["conditions"][k], at + "/conditions/" + std::to_string(k)));
        }
        // An exit time switches the flag on, then an explicit "hasExitTime" overrides it either
        // way. "exitTime": 0.5 with "hasExitTime": false keeps 0.5 but turns the flag off;
        // "hasExitTime": true alone uses the default of 1.
        tr.hasExitTime = t.contains("exitTime");
        tr.exitTime = Num(t, "exitTime", at, 1);
        if (t.contains("hasExitTime")) {
            if (!t["hasExitTime"].is_boolean()) throw ContentFieldError(at + "/hasExitTime: expected true or false");
            tr.hasExitTime = t["hasExitTime"].get<bool>();
        }
        tr.duration = Num(t, "duration", at, 0);
        if (tr.duration < 0) throw ContentFieldError(at + "/duration: must be zero or more");
        tr.offset = Num(t, "offset", at, 0);
        if (t.contains("canTransitionToSelf")) {
            if (!t["canTransitionToSelf"].is_boolean()) throw ContentFieldError(at + "/canTransitionToSelf: expected true or false");
            tr.canTransitionToSelf = t["canTransitionToSelf"].get<bool>();
        }
        // Checked after both exit time fields are read, because "hasExitTime": false can remove
        // the only thing the transition waits for.
        if (!tr.hasExitTime && tr.conditions.empty()) throw ContentFieldError(at + ": a transition needs a condition or an exit time");
        (tr.from < 0 ? fromAny : fromState).push_back(std::move(tr));
    }
    // A file order of Idle, any, Cut, any becomes any, any, Idle, Cut. The order is the priority,
    // so neither group may be re-sorted.
    c->transitions = std::move(fromAny);
    c->transitions.insert(c->transitions.end(), fromState.begin(), fromState.end());
    return c;
}

// A static object, so the kind is registered during static initialisation, before any explicit
// call.
static AssetKindRegistration g_controllerKind("controller",
                                              [](const std::string&, const Json* json, LoadContext& ctx) -> std::unique_ptr<Asset> {
                                                  return AnimatorController::FromJson(*json, ctx);
                                              });

}  // namespace engine
