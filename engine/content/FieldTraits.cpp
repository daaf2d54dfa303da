/*
 * Turns JSON content into field values and back, doing the work behind the per-type traits that is
 * too long for the header. Loaders check the shape of the JSON first and throw ContentFieldError
 * with an excerpt of the bad value; the list and struct loaders catch that and put the index or
 * field name in front. Savers don't reject a value: what has no JSON form, such as a non-finite
 * number or a reference without a path, becomes null. The two directions are paired, so a change
 * to what a saver writes needs its loader to accept it.
 */
#include "engine/content/FieldTraits.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/content/AssetRef.h"
#include "engine/content/NodeTemplate.h"
#include "engine/core/TypeInfo.h"

namespace engine {

// Text takes two hex digits per channel, each divided by 255, so "#ff8000" gives 1, 128/255 and 0.
// Without an alpha part, in text or array, alpha is 1.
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
        throw ContentFieldError("expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], got " + JsonExcerpt(j));
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        for (auto& v : j)
            if (!v.is_number()) throw ContentFieldError("colour components must be numbers, got " + JsonExcerpt(j));
        return Color(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f);
    }
    throw ContentFieldError("expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], got " + JsonExcerpt(j));
}

namespace detail {
// JSON has no infinity or NaN, hence null.
Json FloatJson(float v) {
    if (!std::isfinite(v)) return nullptr;
    if (v == 0) return 0;  // also -0
    if (std::fabs(v) < 1e7f && std::nearbyint(v) == v) return static_cast<int64_t>(v);
    char buf[32];
    // to_chars gives the shortest text that reads back as the same float, and parsing it as a
    // double makes the dump print that text: 0.3f becomes 0.3. A direct cast to double would carry
    // the float's error into the file. to_chars adds no terminator, so the string is built for
    // strtod.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}
// Needs no detour through text as a float does, since the JSON library already prints a double in
// its shortest form.
Json DoubleJson(double v) {
    if (!std::isfinite(v)) return nullptr;
    if (v == 0) return 0;
    if (std::fabs(v) < 1e15 && std::nearbyint(v) == v) return static_cast<int64_t>(v);
    return v;
}
Json AngleJson(float degrees) {
    // In (-180, 180], as a designer writes them (-8 rather than 352).
    double a = std::fmod(static_cast<double>(degrees), 360.0);
    // fmod keeps the sign and leaves a value between -360 and 360, so one turn either way is
    // enough: 352 becomes -8, and -180 becomes 180.
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    double r = std::round(a * 1e4) / 1e4;
    // Rounding can land on the excluded end again: -179.99999 rounds to -180 and is turned to 180
    // here.
    if (r <= -180) r += 360;
    return DoubleJson(r);
}
}  // namespace detail

Json SchemaForKind(FieldKind kind) {
    auto numbers = [](int n) { return Json{{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", n}, {"maxItems", n}}; };
    switch (kind) {
        case FieldKind::Bool:
            return {{"type", "boolean"}};
        case FieldKind::Int:
        case FieldKind::Enum:
            return {{"type", "integer"}};
        case FieldKind::Float:
        case FieldKind::Double:
            return {{"type", "number"}};
        case FieldKind::String:
            return {{"type", "string"}};
        case FieldKind::Vec2:
            return numbers(2);
        case FieldKind::Vec3:
        // A quaternion is three numbers in content, its Euler degrees.
        case FieldKind::Quat:
            return numbers(3);
        case FieldKind::Vec4:
            return numbers(4);
        case FieldKind::Color:
            return {{"$ref", "#/definitions/color"}};
        case FieldKind::NodeRef:
            return {{"$ref", "#/definitions/nodeRef"}};
        case FieldKind::ScriptRef:
            return {{"$ref", "#/definitions/scriptRef"}};
        case FieldKind::AssetRef:
            return {{"$ref", "#/definitions/assetRef"}};
        case FieldKind::Event:
            return {{"type", "array"}, {"items", {{"$ref", "#/definitions/binding"}}}};
        case FieldKind::List:
            return {{"type", "array"}};
        case FieldKind::Struct:
            return {{"type", "object"}};
        case FieldKind::Other:
            break;
    }
    // An empty schema accepts any value.
    return Json::object();
}

// A colour that a "#rrggbb" or "#rrggbbaa" text gives exactly is written so; others as numbers.
Json SaveColor(const Color& c) {
    // Gives the byte whose division by 255, as ParseColor does it, returns exactly this float,
    // else -1. 0.5 gives 128, but 128/255 is not 0.5, so that colour is written as numbers. The
    // range test matters too: 2.0 would match 510 exactly, which doesn't fit two hex digits.
    auto byte = [](float v) -> int {
        int b = static_cast<int>(std::lround(v * 255.0f));
        return b >= 0 && b <= 255 && static_cast<float>(b) / 255.0f == v ? b : -1;
    };
    int r = byte(c.r), g = byte(c.g), b = byte(c.b), a = byte(c.a);
    if (r >= 0 && g >= 0 && b >= 0 && a >= 0)
        return a == 255 ? fmt::format("#{:02x}{:02x}{:02x}", r, g, b) : fmt::format("#{:02x}{:02x}{:02x}{:02x}", r, g, b, a);
    return Json::array({detail::FloatJson(c.r), detail::FloatJson(c.g), detail::FloatJson(c.b), detail::FloatJson(c.a)});
}

// The size checks refuse extra keys, so a misspelt or mixed reference is an error and isn't half
// read. An asset reference yields the root node of the loaded template.
Node* LoadNodeRef(const Json& j, LoadContext& ctx) {
    if (j.is_null()) return nullptr;
    if (j.is_object() && j.contains("node") && j["node"].is_string() && j.size() == 1) return ctx.ResolveNode(j["node"].get<std::string>());
    if (j.is_object() && j.contains("asset") && j["asset"].is_string() && j.size() == 1)
        return ctx.LoadAsset<NodeTemplate>(j["asset"].get<std::string>())->root();
    throw ContentFieldError("expected {\"node\": \"path\"}, {\"asset\": \"template.json\"} or null, got " + JsonExcerpt(j));
}

Script* LoadScriptRef(const Json& j, LoadContext& ctx, const std::function<Script*(Node&)>& pick, const char*) {
    if (j.is_null()) return nullptr;
    if (!j.is_object() || (!j.contains("node") && !j.contains("asset")))
        throw ContentFieldError("expected {\"node\": \"path\", \"script\": \"Type\"} or null, got " + JsonExcerpt(j));
    Json nodePart = j;
    // LoadNodeRef accepts a single key only, so "script" has to go before the call.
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
    // With no type named, the caller's pick chooses the script by the field's type. A script found
    // by name isn't checked against that type here; the Ref loader does it with a dynamic_cast.
    Script* s = pick(*n);
    if (!s) throw ContentFieldError("node '" + n->Path() + "' has no script of the field's type");
    return s;
}

// A path from the context wins. A node without one can still be written if it is the root of a
// template that has an asset path; otherwise the reference is saved as null.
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
    // Must come before the next line: indexing a null Json by key turns it into an object, leaving
    // {"script": ...} with no node, which LoadScriptRef rejects.
    if (j.is_null()) return nullptr;
    j["script"] = s->TypeName();
    return j;
}

Json SaveAssetRef(const Asset* a) {
    if (!a || a->assetPath.empty()) return nullptr;
    return AssetRefOf(a->assetPath);
}

OpArg ParseOpArg(const Json& j, OpArgKind kind) {
    switch (kind) {
        case OpArgKind::None:
            if (!j.is_null()) throw ContentFieldError("the operation takes no argument");
            return std::monostate{};
        case OpArgKind::Int:
            // Tests how the number is stored, so 2.0 is refused although it is whole. Whole then
            // refuses what an int can't hold, such as 3000000000.
            if (!j.is_number_integer()) throw ContentFieldError("the operation takes an int argument");
            return detail::Whole<int>(j, "an int argument");
        case OpArgKind::Float:
            if (!j.is_number()) throw ContentFieldError("the operation takes a float argument");
            return detail::Num(j);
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

std::string JsonExcerpt(const Json& j, size_t maxChars) {
    // Content is at most AssetDatabase::kMaxJsonDepth deep, so the dump's recursion is bounded.
    std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    // The dots count towards the limit: at 60, a longer text keeps 57 characters plus "...".
    if (text.size() > maxChars) text = text.substr(0, maxChars > 3 ? maxChars - 3 : 0) + "...";
    return text;
}

}  // namespace engine
