/*
 * Owns the script type descriptions in one program-wide map keyed by name, and looks up types,
 * fields, operations and commands. Lookups by name return null when nothing matches, and the
 * pointers they return stay owned by the registry.
 */
#include "engine/core/TypeInfo.h"

#include <map>

namespace engine {
namespace {
std::map<std::string, std::unique_ptr<TypeInfo>>& Types() {
    static std::map<std::string, std::unique_ptr<TypeInfo>> t;
    return t;
}
}  // namespace

// Starts with the type itself, so a type is also its own kind, then follows the base pointers.
bool TypeInfo::IsA(const std::string& typeName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t->name == typeName) return true;
    return false;
}

// Returns the first match, which for a repeated name is the base class's field. The pointer points
// into the vector and dies if the vector grows.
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

TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> t) {
    // The name is read before t is moved from. Adding a name again destroys the earlier
    // description, along with any pointers to it.
    auto& slot = Types()[t->name];
    slot = std::move(t);
    return *slot;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : it->second.get();
}

// The map is sorted, so the types come out in name order whatever order they registered in.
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

}  // namespace engine
