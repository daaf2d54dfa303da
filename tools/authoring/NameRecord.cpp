/*
 * Saves names and chooses the registry that lookups use. The choice is one static pointer shared
 * by all records, which a RegistryScope sets and puts back.
 */
#include "tools/authoring/NameRecord.h"

#include "engine/core/Log.h"
#include "game/core/CollectorScript.h"

CollectorScript* NameRecord::scoped_ = nullptr;

void NameRecord::SaveName() {
    if (engine::Node* n = ReferencedNode()) m_nameOfObject = n->name();
}

std::string NameRecord::ToString() const { return std::string(RecordType()) + "(" + m_nameOfObject + ")"; }

CollectorScript* NameRecord::Registry() {
    // A scope's registry goes before the scene's.
    if (scoped_) return scoped_;
    CollectorScript* r = CollectorScript::Instance();
    if (!r) engine::Log::Warning("Name references: the scene has no CollectorScript to find names in");
    return r;
}

// Keeping the previous pointer lets scopes nest.
NameRecord::RegistryScope::RegistryScope(CollectorScript* registry) : previous_(scoped_) { scoped_ = registry; }
NameRecord::RegistryScope::~RegistryScope() { scoped_ = previous_; }
