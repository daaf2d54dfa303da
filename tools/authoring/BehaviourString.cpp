/*
 * Turns a stored object name into a script reference through the registry, by name alone or under
 * a named root or parent; with an empty name or no registry the old reference stays.
 */
#include "tools/authoring/BehaviourString.h"

#include "game/core/CollectorScript.h"

void BehaviourString::LoadByName() {
    if (m_nameOfObject.empty()) return;
    if (CollectorScript* r = Registry()) r->InitProperty(m_value, m_nameOfObject);
}

void BehaviourString::LoadByRootChildName(const std::string& rootName) {
    if (m_nameOfObject.empty()) return;
    if (CollectorScript* r = Registry()) r->InitPropertyWhereRootIs(m_value, m_nameOfObject, rootName);
}

void BehaviourString::LoadByParentChildName(const std::string& parentName) {
    if (m_nameOfObject.empty()) return;
    if (CollectorScript* r = Registry()) r->InitPropertyWhereAnyParentIs(m_value, m_nameOfObject, parentName);
}

// An empty reference gives null instead of being dereferenced.
engine::Node* BehaviourString::ReferencedNode() const {
    engine::Script* s = m_value.get();
    return s ? &s->node() : nullptr;
}
