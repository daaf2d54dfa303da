/*
 * Loads, saves and runs the calls bound in content. Loading resolves the node path, script type
 * and operation name up front and throws on what it cannot match, so running a call needs only a
 * live target and the stored descriptor. Saving writes the same four keys back.
 */
#include "engine/ui/UiEvent.h"

#include <set>

#include "engine/content/FieldTraits.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Log.h"

namespace engine {

void PersistentCall::Invoke(const OpArg& eventArg) const {
    Script* s = target.get();
    if (!s || !desc) return;
    const OpArg& a = passEventArg ? eventArg : arg;
    auto run = [&] { desc->call(*s, a); };
    if (Engine::HasCurrent()) Engine::Current().Guard(s, op.c_str(), run);
    else run();
}

namespace detail {

void LogListenerError(const char* what) { Log::Error(std::string("Exception in a UI event listener: ") + what); }

PersistentCall LoadPersistentCall(const Json& j, LoadContext& ctx, OpArgKind eventArg) {
    static const std::set<std::string> keys = {"node", "script", "op", "arg"};
    if (!j.is_object()) throw ContentFieldError("expected {\"node\", \"script\", \"op\", \"arg\"}, got " + JsonExcerpt(j));
    // Unknown keys are refused so that a misspelling such as "args" is reported instead of quietly
    // leaving the argument unbound.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!keys.count(it.key())) throw ContentFieldError("unknown key '" + it.key() + "' in a bound call");
    auto text = [&](const char* key) {
        if (!j.contains(key) || !j[key].is_string()) throw ContentFieldError(std::string("a bound call needs \"") + key + "\" as a string");
        return j[key].get<std::string>();
    };
    std::string path = text("node"), type = text("script"), op = text("op");
    Node* n = ctx.ResolveNode(path);
    Script* s = n->GetScriptByType(type);
    if (!s) throw ContentFieldError("node '" + path + "' has no script of type '" + type + "'");
    const OpDesc* d = s->Type().FindOp(op);
    if (!d) throw ContentFieldError("unknown op '" + op + "' of " + s->Type().name);
    PersistentCall c;
    c.target = Ref<Script>(s);
    c.op = op;
    c.desc = d;
    const Json arg = j.contains("arg") ? j["arg"] : Json(nullptr);
    // A missing arg and an explicit null count the same. Under a float event, a Float operation
    // with no arg takes the event's value, while an Int operation does not match and has its null
    // go to ParseOpArg.
    if (arg.is_null() && d->arg != OpArgKind::None && d->arg == eventArg) {
        c.passEventArg = true;
    } else {
        c.arg = ParseOpArg(arg, d->arg);
    }
    return c;
}

Json SavePersistentCall(const PersistentCall& c, SaveContext& ctx) {
    Json j = Json::object();
    Script* s = c.target.get();
    std::string path = s ? ctx.PathOf(s->node()) : std::string();
    j["node"] = path.empty() ? Json(nullptr) : Json(path);
    j["script"] = s ? Json(s->TypeName()) : Json(nullptr);
    j["op"] = c.op;
    Json arg = nullptr;
    // A call that passes on the event's argument is saved with a null arg, which is what makes
    // loading set passEventArg again. An unbound argument matches none of the types below and
    // stays null as well.
    if (!c.passEventArg) {
        if (auto* i = std::get_if<int>(&c.arg)) arg = *i;
        else if (auto* f = std::get_if<float>(&c.arg)) arg = *f;
        else if (auto* b = std::get_if<bool>(&c.arg)) arg = *b;
        else if (auto* t = std::get_if<std::string>(&c.arg)) arg = *t;
        else if (auto* v = std::get_if<Vec3>(&c.arg)) arg = {v->x, v->y, v->z};
    }
    j["arg"] = arg;
    return j;
}

}  // namespace detail
}  // namespace engine
