#pragma once
// Switches a designer list of nodes off and on (bound to buttons in the scene).
#include <vector>

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"

class DebugDisabler : public engine::Script {
    ENGINE_SCRIPT(DebugDisabler)
public:
    std::vector<engine::Ref<engine::Node>> m_activePlayModeGOList;

    void DisableAllObjects();
    void EnableAllObjects();

    static void Describe(engine::TypeBuilder<DebugDisabler>& t) {
        t.Field("m_activePlayModeGOList", &DebugDisabler::m_activePlayModeGOList);
        t.Op("DisableAllObjects", &DebugDisabler::DisableAllObjects);
        t.Op("EnableAllObjects", &DebugDisabler::EnableAllObjects);
    }
};
