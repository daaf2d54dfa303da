/*
 * Stores the registered type records by name and answers lookups on them, and turns JSON arguments
 * into the variant that operations take. The registry owns each TypeInfo and hands out plain
 * pointers. Field, operation and command lookups search one record only, which is enough because
 * DefineType has already copied the base's entries into it; only IsA follows the base chain.
 */
#include "engine/content/TypeInfo.h"

#include <map>

namespace engine {
namespace {
// A function-local static, so the map exists by the time a registration in another source file's
// static initialiser first needs it.
std::map<std::string, std::unique_ptr<TypeInfo>>& Types() {
    static std::map<std::string, std::unique_ptr<TypeInfo>> t;
    return t;
}
}  // namespace

// A type counts as its own kind, so the walk starts at this record and not at its base.
bool TypeInfo::IsA(const std::string& typeName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t->name == typeName) return true;
    return false;
}

// The pointer leads into the fields vector and is valid only while that vector is not changed.
const FieldDesc* TypeInfo::FindField(const std::string& n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpDesc* TypeInfo::FindOp(const std::string& n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

const CommandDesc* TypeInfo::FindCommand(const std::string& n) const {
    for (auto& c : commands)
        if (c.name == n) return &c;
    return nullptr;
}

// Names must be unique: adding a second record under a name frees the first, and pointers to it,
// including base links, go stale.
TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> t) {
    auto& slot = Types()[t->name];
    slot = std::move(t);
    return *slot;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& [k, v] : Types()) out.push_back(v.get());
    return out;
}

const char* OpArgKindName(OpArgKind k) {
    switch (k) {
        case OpArgKind::None:
            return "none";
        case OpArgKind::Int:
            return "int";
        case OpArgKind::Float:
            return "float";
        case OpArgKind::Bool:
            return "bool";
        case OpArgKind::String:
            return "text";
        case OpArgKind::Vec3:
            return "Vec3";
    }
    return "?";
}

// Kinds are strict except that a float accepts any number: 3 is fine for Float, while 2.0 is
// refused for Int. An operation without an argument accepts only null.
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
            // The array and size tests come first, so the elements are read only when all three
            // exist.
            if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
                throw ContentFieldError("the operation takes a Vec3 argument (an array of 3 numbers)");
            return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
    }
    return std::monostate{};
}

}  // namespace engine
