#pragma once
// How each field type loads, saves and copies. Specialise FieldTraits<T> for a new type.
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/content/ContentFieldError.h"
#include "engine/content/LoadContext.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace engine {

// Converts a JSON argument to the kind an operation takes; throws ContentFieldError.
OpArg ParseOpArg(const Json& j, OpArgKind kind);

// A value quoted in an error message: at most `maxChars` of its JSON text.
std::string JsonExcerpt(const Json& j, size_t maxChars = 60);

template <typename T, typename Enable = void>
struct FieldTraits;  // undefined: a field of an unsupported type fails to compile

// The JSON Schema of a field type's values (--print-schema): a type's own Schema() when it has
// one, else one by its kind; references and colours point into the schema's definitions.
template <typename T>
Json SchemaOf();
Json SchemaForKind(FieldKind kind);

namespace detail {
inline const Json& Expect(const Json& j, bool ok, const char* what) {
    if (!ok) throw ContentFieldError(std::string("expected ") + what + ", got " + JsonExcerpt(j));
    return j;
}
inline float Num(const Json& j) {
    Expect(j, j.is_number(), "a number");
    float v = j.get<float>();
    if (!std::isfinite(v)) throw ContentFieldError("expected a finite number (within +-3.4e38), got " + JsonExcerpt(j));
    return v;
}
// A whole number that fits in T.
template <typename T>
T Whole(const Json& j, const char* what) {
    Expect(j, j.is_number_integer(), what);
    bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max())
                                       : j.get<int64_t>() >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
                                             j.get<int64_t>() <= static_cast<int64_t>(std::numeric_limits<T>::max());
    if (!fits) throw ContentFieldError(std::string("expected ") + what + ", got " + JsonExcerpt(j) + ", which is out of range");
    return static_cast<T>(j.get<int64_t>());
}
// Numbers as the saver writes them, so that a saved file loads and saves back to the same
// text: a float as its shortest decimal (0.3, not 0.30000001192092896), whole values without a
// fraction, angles to 4 decimals (the Euler angles of a quaternion are only that exact).
Json FloatJson(float v);
Json DoubleJson(double v);
Json AngleJson(float degrees);
template <int N>
void Floats(const Json& j, float* out) {
    Expect(j, j.is_array() && j.size() == N, N == 2 ? "an array of 2 numbers" : N == 3 ? "an array of 3 numbers" : "an array of 4 numbers");
    for (int i = 0; i < N; ++i) out[i] = Num(j[static_cast<size_t>(i)]);
}
}  // namespace detail

template <>
struct FieldTraits<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static const char* Name() { return "bool"; }
    static void Load(bool& v, const Json& j, LoadContext&) { v = detail::Expect(j, j.is_boolean(), "true or false").get<bool>(); }
    static Json Save(const bool& v, SaveContext&) { return v; }
    static void Copy(bool& d, const bool& s, const CloneMap&) { d = s; }
};
template <>
struct FieldTraits<int> {
    static constexpr FieldKind kind = FieldKind::Int;
    static const char* Name() { return "int"; }
    static void Load(int& v, const Json& j, LoadContext&) { v = detail::Whole<int>(j, "an integer"); }
    static Json Save(const int& v, SaveContext&) { return v; }
    static void Copy(int& d, const int& s, const CloneMap&) { d = s; }
};
template <>
struct FieldTraits<float> {
    static constexpr FieldKind kind = FieldKind::Float;
    static const char* Name() { return "float"; }
    static void Load(float& v, const Json& j, LoadContext&) { v = detail::Num(j); }
    static Json Save(const float& v, SaveContext&) { return detail::FloatJson(v); }
    static void Copy(float& d, const float& s, const CloneMap&) { d = s; }
};
template <>
struct FieldTraits<double> {
    static constexpr FieldKind kind = FieldKind::Double;
    static const char* Name() { return "double"; }
    static void Load(double& v, const Json& j, LoadContext&) { v = detail::Expect(j, j.is_number(), "a number").get<double>(); }
    static Json Save(const double& v, SaveContext&) { return detail::DoubleJson(v); }
    static void Copy(double& d, const double& s, const CloneMap&) { d = s; }
};
template <>
struct FieldTraits<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static const char* Name() { return "string"; }
    static void Load(std::string& v, const Json& j, LoadContext&) { v = detail::Expect(j, j.is_string(), "a string").get<std::string>(); }
    static Json Save(const std::string& v, SaveContext&) { return v; }
    static void Copy(std::string& d, const std::string& s, const CloneMap&) { d = s; }
};
template <typename E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr FieldKind kind = FieldKind::Enum;
    static const char* Name() { return "enum"; }
    static void Load(E& v, const Json& j, LoadContext&) { v = static_cast<E>(detail::Whole<int>(j, "an integer (enum value)")); }
    static Json Save(const E& v, SaveContext&) { return static_cast<int>(v); }
    static void Copy(E& d, const E& s, const CloneMap&) { d = s; }
};
template <>
struct FieldTraits<Vec2> {
    static constexpr FieldKind kind = FieldKind::Vec2;
    static const char* Name() { return "Vec2"; }
    static void Load(Vec2& v, const Json& j, LoadContext&) { detail::Floats<2>(j, &v.x); }
    static Json Save(const Vec2& v, SaveContext&) { return Json::array({detail::FloatJson(v.x), detail::FloatJson(v.y)}); }
    static void Copy(Vec2& d, const Vec2& s, const CloneMap&) { d = s; }
};
template <>
struct FieldTraits<Vec3> {
    static constexpr FieldKind kind = FieldKind::Vec3;
    static const char* Name() { return "Vec3"; }
    static void Load(Vec3& v, const Json& j, LoadContext&) { detail::Floats<3>(j, &v.x); }
    static Json Save(const Vec3& v, SaveContext&) {
        return Json::array({detail::FloatJson(v.x), detail::FloatJson(v.y), detail::FloatJson(v.z)});
    }
    static void Copy(Vec3& d, const Vec3& s, const CloneMap&) { d = s; }
};
template <>
struct FieldTraits<Vec4> {
    static constexpr FieldKind kind = FieldKind::Vec4;
    static const char* Name() { return "Vec4"; }
    static void Load(Vec4& v, const Json& j, LoadContext&) { detail::Floats<4>(j, &v.x); }
    static Json Save(const Vec4& v, SaveContext&) {
        return Json::array({detail::FloatJson(v.x), detail::FloatJson(v.y), detail::FloatJson(v.z), detail::FloatJson(v.w)});
    }
    static void Copy(Vec4& d, const Vec4& s, const CloneMap&) { d = s; }
};
// Quaternions are written as Euler degrees (see Math.h for the order).
template <>
struct FieldTraits<Quat> {
    static constexpr FieldKind kind = FieldKind::Quat;
    static const char* Name() { return "Quat"; }
    static void Load(Quat& v, const Json& j, LoadContext&) {
        Vec3 e;
        detail::Floats<3>(j, &e.x);
        v = math::FromEuler(e);
    }
    static Json Save(const Quat& v, SaveContext&) {
        Vec3 e = math::ToEuler(v);
        return Json::array({detail::AngleJson(e.x), detail::AngleJson(e.y), detail::AngleJson(e.z)});
    }
    static void Copy(Quat& d, const Quat& s, const CloneMap&) { d = s; }
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
Color ParseColor(const Json& j);
Json SaveColor(const Color& c);
template <>
struct FieldTraits<Color> {
    static constexpr FieldKind kind = FieldKind::Color;
    static const char* Name() { return "Color"; }
    static void Load(Color& v, const Json& j, LoadContext&) { v = ParseColor(j); }
    static Json Save(const Color& v, SaveContext&) { return SaveColor(v); }
    static void Copy(Color& d, const Color& s, const CloneMap&) { d = s; }
};

// References: {"node": "Root/Child"}, {"node": "Root/Child", "script": "Type"}, {"asset": "path"}, or null.
Node* LoadNodeRef(const Json& j, LoadContext& ctx);
Script* LoadScriptRef(const Json& j, LoadContext& ctx, const std::function<Script*(Node&)>& pick, const char* wanted);
Json SaveNodeRef(const Node* n, SaveContext& ctx);
Json SaveScriptRef(const Script* s, SaveContext& ctx);
Json SaveAssetRef(const Asset* a);

template <typename T>
Ref<T> Remap(const Ref<T>& src, const CloneMap& map) {
    T* t = src.get();
    if (!t) return src;
    auto it = map.find(static_cast<const Object*>(t));
    if (it == map.end()) return src;
    return Ref<T>(dynamic_cast<T*>(it->second));
}

template <>
struct FieldTraits<Ref<Node>> {
    static constexpr FieldKind kind = FieldKind::NodeRef;
    static const char* Name() { return "Ref<Node>"; }
    static void Load(Ref<Node>& v, const Json& j, LoadContext& ctx) { v = Ref<Node>(LoadNodeRef(j, ctx)); }
    static Json Save(const Ref<Node>& v, SaveContext& ctx) { return SaveNodeRef(v.get(), ctx); }
    static void Copy(Ref<Node>& d, const Ref<Node>& s, const CloneMap& m) { d = Remap(s, m); }
};

template <typename T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Script, T>>> {
    static constexpr FieldKind kind = FieldKind::ScriptRef;
    static const char* Name() { return "Ref<Script>"; }
    static void Load(Ref<T>& v, const Json& j, LoadContext& ctx) {
        Script* s = LoadScriptRef(
            j, ctx, [](Node& n) -> Script* { return n.GetScript<T>(); }, typeid(T).name());
        if (s && !dynamic_cast<T*>(s)) throw ContentFieldError("the referenced script is not of the field's type");
        v = Ref<T>(static_cast<T*>(dynamic_cast<T*>(s)));
    }
    static Json Save(const Ref<T>& v, SaveContext& ctx) { return SaveScriptRef(v.get(), ctx); }
    static void Copy(Ref<T>& d, const Ref<T>& s, const CloneMap& m) { d = Remap(s, m); }
};

template <typename T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static constexpr FieldKind kind = FieldKind::AssetRef;
    static const char* Name() { return "Ref<Asset>"; }
    static void Load(Ref<T>& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            v.Reset();
            return;
        }
        if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string())
            throw ContentFieldError("expected {\"asset\": \"path\"} or null, got " + JsonExcerpt(j));
        v = Ref<T>(ctx.LoadAsset<T>(j["asset"].get<std::string>()));
    }
    static Json Save(const Ref<T>& v, SaveContext&) { return SaveAssetRef(v.get()); }
    static void Copy(Ref<T>& d, const Ref<T>& s, const CloneMap&) { d = s; }
};

template <typename T>
struct FieldTraits<std::vector<T>> {
    static constexpr FieldKind kind = FieldKind::List;
    static const char* Name() { return "List"; }
    static void Load(std::vector<T>& v, const Json& j, LoadContext& ctx) {
        detail::Expect(j, j.is_array(), "an array");
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                FieldTraits<T>::Load(v[i], j[i], ctx);
            } catch (const ContentFieldError& e) { throw ContentFieldError("[" + std::to_string(i) + "]: " + e.what()); }
        }
    }
    static Json Schema() { return {{"type", "array"}, {"items", SchemaOf<T>()}}; }
    static Json Save(const std::vector<T>& v, SaveContext& ctx) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(FieldTraits<T>::Save(e, ctx));
        return a;
    }
    static void Copy(std::vector<T>& d, const std::vector<T>& s, const CloneMap& m) {
        d.clear();
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldTraits<T>::Copy(d[i], s[i], m);
    }
};


// ---- walking field values ----
// A walk over the values of a script's described fields, in declaration order, into list
// elements and described structs: tools that act on every value of some kind (the name
// references' save, load and rename) find them through the same descriptions the loader uses.
//   for (const FieldDesc& f : script.Type().fields)
//       if (f.walk) f.walk(script, [&](const FieldValue& v) { ... v.record, v.element, v.members ... });

// Base of plain records that a walk hands out as themselves, so a tool can ask their type.
class WalkedRecord {
public:
    virtual ~WalkedRecord() = default;
};

struct FieldValue {
    std::string_view name;           // the field's name; a list element has its list's name
    const char* typeName = "";       // FieldTraits<T>::Name()
    FieldKind kind = FieldKind::Other;
    WalkedRecord* record = nullptr;  // the value itself, when its type derives from WalkedRecord
    bool missing = false;            // an empty or destroyed reference
    // Lists: the element count and a walk of element i (handed to the visitor as one value).
    size_t count = 0;
    std::function<void(size_t, const FieldVisitor&)> element;
    // Described structs: a walk of their fields.
    std::function<void(const FieldVisitor&)> members;
};

template <typename M>
void WalkValue(M& v, std::string_view name, const FieldVisitor& visit);

// A plain struct with its own field list: `static void DescribeStruct(StructBuilder<S>&)`.
template <typename S>
class StructBuilder {
public:
    struct Entry {
        std::string name;
        std::function<void(S&, const Json&, LoadContext&)> load;
        std::function<Json(const S&, SaveContext&)> save;
        std::function<void(S&, const S&, const CloneMap&)> copy;
        std::function<Json()> schema;
        std::function<void(S&, const FieldVisitor&)> walk;
    };
    template <typename M>
    StructBuilder& Field(const char* name, M S::*member) {
        entries.push_back({name, [member](S& s, const Json& j, LoadContext& c) { FieldTraits<M>::Load(s.*member, j, c); },
                           [member](const S& s, SaveContext& c) { return FieldTraits<M>::Save(s.*member, c); },
                           [member](S& d, const S& s, const CloneMap& m) { FieldTraits<M>::Copy(d.*member, s.*member, m); },
                           [] { return SchemaOf<M>(); },
                           [member, name](S& s, const FieldVisitor& v) { WalkValue(s.*member, name, v); }});
        return *this;
    }
    std::vector<Entry> entries;
};

template <typename S>
struct FieldTraits<S, std::void_t<decltype(S::DescribeStruct)>> {
    static constexpr FieldKind kind = FieldKind::Struct;
    static const char* Name() { return "Struct"; }
    static const StructBuilder<S>& Desc() {
        static StructBuilder<S> b = [] {
            StructBuilder<S> x;
            S::DescribeStruct(x);
            return x;
        }();
        return b;
    }
    static void Load(S& v, const Json& j, LoadContext& ctx) {
        detail::Expect(j, j.is_object(), "an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (auto& e : Desc().entries)
                if (e.name == it.key()) {
                    known = true;
                    try {
                        e.load(v, it.value(), ctx);
                    } catch (const ContentFieldError& err) { throw ContentFieldError(it.key() + ": " + err.what()); }
                }
            if (!known) throw ContentFieldError("unknown field '" + it.key() + "'");
        }
    }
    static Json Schema() {
        Json props = Json::object();
        for (auto& e : Desc().entries) props[e.name] = e.schema();
        return {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
    }
    static Json Save(const S& v, SaveContext& ctx) {
        Json o = Json::object();
        for (auto& e : Desc().entries) o[e.name] = e.save(v, ctx);
        return o;
    }
    static void Copy(S& d, const S& s, const CloneMap& m) {
        for (auto& e : Desc().entries) e.copy(d, s, m);
    }
};


namespace detail {
template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
}  // namespace detail

template <typename M>
void WalkValue(M& v, std::string_view name, const FieldVisitor& visit) {
    FieldValue fv;
    fv.name = name;
    fv.typeName = FieldTraits<M>::Name();
    fv.kind = FieldTraits<M>::kind;
    if constexpr (std::is_base_of_v<WalkedRecord, M>) fv.record = &v;
    if constexpr (detail::IsRef<M>::value) fv.missing = !v;
    if constexpr (detail::IsVector<M>::value) {
        using E = typename M::value_type;
        fv.count = v.size();
        fv.element = [&v, name](size_t i, const FieldVisitor& g) {
            if (i >= v.size()) return;
            if constexpr (std::is_same_v<E, bool>) {
                bool b = v[i];
                WalkValue(b, name, g);
            } else {
                WalkValue(v[i], name, g);
            }
        };
    } else if constexpr (FieldTraits<M>::kind == FieldKind::Struct) {
        fv.members = [&v](const FieldVisitor& g) {
            for (auto& e : FieldTraits<M>::Desc().entries)
                if (e.walk) e.walk(v, g);
        };
    }
    visit(fv);
}

template <typename T>
Json SchemaOf() {
    if constexpr (requires { FieldTraits<T>::Schema(); }) return FieldTraits<T>::Schema();
    else return SchemaForKind(FieldTraits<T>::kind);
}

}  // namespace engine
