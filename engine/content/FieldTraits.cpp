#include "engine/content/FieldTraits.h"

#include <fmt/format.h>

#include "engine/content/NodeTemplate.h"
#include "engine/core/TypeInfo.h"

namespace engine {

Color ParseColor(const Json& j) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            auto hex = [&](size_t p) -> float {
                unsigned v = 0;
                for (size_t i = p; i < p + 2; ++i) {
                    char c = s[i];
                    v *= 16;
                    if (c >= '0' && c <= '9') v += static_cast<unsigned>(c - '0');
                    else if (c >= 'a' && c <= 'f') v += static_cast<unsigned>(c - 'a' + 10);
                    else if (c >= 'A' && c <= 'F') v += static_cast<unsigned>(c - 'A' + 10);
                    else throw ContentFieldError("bad hex colour '" + s + "'");
                }
                return static_cast<float>(v) / 255.0f;
            };
            return Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f);
        }
        throw ContentFieldError("expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], got " + j.dump());
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        for (auto& v : j)
            if (!v.is_number()) throw ContentFieldError("colour components must be numbers, got " + j.dump());
        return Color(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f);
    }
    throw ContentFieldError("expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], got " + j.dump());
}

Json SaveColor(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }

Node* LoadNodeRef(const Json& j, LoadContext& ctx) {
    if (j.is_null()) return nullptr;
    if (j.is_object() && j.contains("node") && j["node"].is_string() && j.size() == 1) return ctx.ResolveNode(j["node"].get<std::string>());
    if (j.is_object() && j.contains("asset") && j["asset"].is_string() && j.size() == 1)
        return ctx.LoadAsset<NodeTemplate>(j["asset"].get<std::string>())->root();
    throw ContentFieldError("expected {\"node\": \"path\"}, {\"asset\": \"template.json\"} or null, got " + j.dump());
}

Script* LoadScriptRef(const Json& j, LoadContext& ctx, const std::function<Script*(Node&)>& pick, const char*) {
    if (j.is_null()) return nullptr;
    if (!j.is_object() || (!j.contains("node") && !j.contains("asset")))
        throw ContentFieldError("expected {\"node\": \"path\", \"script\": \"Type\"} or null, got " + j.dump());
    Json nodePart = j;
    nodePart.erase("script");
    Node* n = LoadNodeRef(nodePart, ctx);
    if (!n) return nullptr;
    if (j.contains("script")) {
        if (!j["script"].is_string()) throw ContentFieldError("\"script\" must be a type name");
        std::string type = j["script"].get<std::string>();
        Script* s = n->GetScriptByType(type);
        if (!s) throw ContentFieldError("node '" + n->Path() + "' has no script of type '" + type + "'");
        return s;
    }
    Script* s = pick(*n);
    if (!s) throw ContentFieldError("node '" + n->Path() + "' has no script of the field's type");
    return s;
}

Json SaveNodeRef(const Node* n, SaveContext& ctx) {
    if (!n) return nullptr;
    std::string p = ctx.PathOf(*n);
    if (p.empty())
        if (NodeTemplate* t = NodeTemplate::OfRoot(n); t && !t->assetPath.empty()) return Json{{"asset", t->assetPath}};
    if (p.empty()) return nullptr;
    return Json{{"node", p}};
}

Json SaveScriptRef(const Script* s, SaveContext& ctx) {
    if (!s) return nullptr;
    Json j = SaveNodeRef(&s->node(), ctx);
    if (j.is_null()) return nullptr;
    j["script"] = s->TypeName();
    return j;
}

Json SaveAssetRef(const Asset* a) {
    if (!a || a->assetPath.empty()) return nullptr;
    return Json{{"asset", a->assetPath}};
}

OpArg ParseOpArg(const Json& j, OpArgKind kind) {
    switch (kind) {
        case OpArgKind::None:
            if (!j.is_null()) throw ContentFieldError("the operation takes no argument");
            return std::monostate{};
        case OpArgKind::Int:
            if (!j.is_number_integer()) throw ContentFieldError("the operation takes an int argument");
            return j.get<int>();
        case OpArgKind::Float:
            if (!j.is_number()) throw ContentFieldError("the operation takes a float argument");
            return j.get<float>();
        case OpArgKind::Bool:
            if (!j.is_boolean()) throw ContentFieldError("the operation takes a bool argument");
            return j.get<bool>();
        case OpArgKind::String:
            if (!j.is_string()) throw ContentFieldError("the operation takes a text argument");
            return j.get<std::string>();
        case OpArgKind::Vec3:
            if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
                throw ContentFieldError("the operation takes a Vec3 argument (an array of 3 numbers)");
            return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
    }
    return std::monostate{};
}

}  // namespace engine
