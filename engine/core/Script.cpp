/*
 * Answers questions about a script from its node and its type description, and passes changes of
 * the enabled flag on to the engine.
 */
#include "engine/core/Script.h"

#include "engine/core/TypeInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"

namespace engine {

Script::~Script() = default;

Transform& Script::transform() const { return node_->transform; }
const std::string& Script::nodeName() const { return node_->name(); }

void Script::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // A script outside the engine's list just stores the flag; the engine hears of changes only
    // while the script is listed.
    if (inWorld_ && Engine::HasCurrent()) Engine::Current().OnScriptEnabledChanged(*this, on);
}

bool Script::isActiveAndEnabled() const { return enabled_ && node_ && node_->activeInHierarchy(); }

const std::string& Script::TypeName() const { return Type().name; }

bool Script::IsA(const std::string& typeName) const { return Type().IsA(typeName); }

std::string Script::Describe() const { return (node_ ? node_->Path() : std::string("<no node>")) + " (" + TypeName() + ")"; }

}  // namespace engine
