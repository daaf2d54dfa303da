#pragma once
// Script types and their field descriptions, written once per class (a static Describe)
// and used by the loader, the saver, Instantiate, animation clips and authoring tools.
// JSON is only named here; reading and writing field values is content's (FieldTraits.h),
// and describing a type needs TypeBuilder (engine/content/ScriptType.h) in the .cpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Script.h"

namespace engine {

using Json = nlohmann::json;
class LoadContext;
class SaveContext;
class Object;
struct FieldValue;  // engine/content/FieldTraits.h
using FieldVisitor = std::function<void(const FieldValue&)>;

// Maps objects of a copied tree to their copies.
using CloneMap = std::unordered_map<const Object*, Object*>;

enum class FieldKind {
    Bool,
    Int,
    Float,
    Double,
    String,
    Enum,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Color,
    NodeRef,
    ScriptRef,
    AssetRef,
    List,
    Struct,
    Event,
    Other
};

struct FieldDesc {
    std::string name;
    std::string typeName;  // readable type, e.g. "float", "Ref<Node>", "List<Ref<Animator>>"
    FieldKind kind = FieldKind::Other;
    std::string targetType;                                        // for references: the script or asset type; for lists: the element's
    std::function<void(Script&, const Json&, LoadContext&)> load;  // throws ContentFieldError (content)
    std::function<Json(const Script&, SaveContext&)> save;
    std::function<void(Script& dst, const Script& src, const CloneMap&)> copy;
    // Numeric access for animation curves (float, int, bool, double fields only).
    std::function<void(Script&, float)> setNumber;
    std::function<float(const Script&)> getNumber;
    std::function<void*(Script&)> address;
    std::function<Json()> schema;  // JSON Schema of the values (--print-schema)
    // Hands the field's value to a visitor (WalkValue, engine/content/FieldTraits.h).
    std::function<void(Script&, const FieldVisitor&)> walk;
    // A list of asset references whose broken entries are logged and left empty instead of
    // failing the whole file (a catalogue keeps its other entries playable).
    bool failedAssetsLeaveEmpty = false;
    // The sound range of a number field, inclusive (TypeBuilder::Range); the loader refuses
    // values outside it. Unset: any finite value of the field's type.
    bool hasRange = false;
    double min = 0, max = 0;
};

// An operation takes at most one argument: an int, float, bool, text or 3-vector.
using OpArg = std::variant<std::monostate, int, float, bool, std::string, Vec3>;
enum class OpArgKind { None, Int, Float, Bool, String, Vec3 };

struct OpDesc {
    std::string name;
    OpArgKind arg = OpArgKind::None;
    std::function<void(Script&, const OpArg&)> call;
};

// An authoring command: run by name on a script from `--edit --run` or the inspector, in edit
// mode or in play. Separate from the operations, which content binds and the game runs.
struct CommandDesc {
    std::string name;
    std::function<void(Script&)> call;
};

// The per-frame hooks, as bits of TypeInfo::hooks.
enum HookBits : uint8_t { kHookFixedUpdate = 1, kHookUpdate = 2, kHookLateUpdate = 4, kHookAll = 7 };

// Which per-frame hooks T overrides: the frame walks only the scripts whose type has the hook.
// &T::OnUpdate names Script's member unless T or a base between overrides it (an override out
// of reach, private or protected, counts as one).
template <typename T>
constexpr uint8_t OverriddenHooks() {
    uint8_t m = 0;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnFixedUpdate), void (Script::*)()>; }) m |= kHookFixedUpdate;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnUpdate), void (Script::*)()>; }) m |= kHookUpdate;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnLateUpdate), void (Script::*)()>; }) m |= kHookLateUpdate;
    return m;
}

struct TypeInfo {
    std::string name;
    uint8_t hooks = kHookAll;  // HookBits; set from the class by DefineType
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Script>()> factory;  // empty for abstract types
    std::vector<FieldDesc> fields;                     // base fields first, declaration order
    std::vector<OpDesc> ops;
    std::vector<CommandDesc> commands;  // base commands first

    bool IsA(const std::string& typeName) const;
    const FieldDesc* FindField(const std::string& n) const;
    const OpDesc* FindOp(const std::string& n) const;
    const CommandDesc* FindCommand(const std::string& n) const;
};

class TypeRegistry {
public:
    static TypeInfo& Add(std::unique_ptr<TypeInfo> t);
    static const TypeInfo* Find(const std::string& name);
    static std::vector<const TypeInfo*> All();
};

const char* OpArgKindName(OpArgKind k);

template <typename T>
class TypeBuilder;

}  // namespace engine

// In a script class's body: declares its type. Register it in the .cpp with
// ENGINE_REGISTER_SCRIPT (engine/content/ScriptType.h).
#define ENGINE_SCRIPT(Cls)                                                        \
public:                                                                           \
    static const ::engine::TypeInfo& StaticType();                                \
    const ::engine::TypeInfo& Type() const override { return Cls::StaticType(); } \
                                                                                  \
private:
