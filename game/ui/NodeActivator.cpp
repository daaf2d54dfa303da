/*
 * Registers the script and exposes its three node switches as operations that bindings can call by
 * name.
 */
#include "game/ui/NodeActivator.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT(NodeActivator)

void NodeActivator::Describe(engine::TypeBuilder<NodeActivator>& t) {
    t.Op("Show", &NodeActivator::Show);
    t.Op("Hide", &NodeActivator::Hide);
    t.Op("SetActive", &NodeActivator::SetActive);
}
