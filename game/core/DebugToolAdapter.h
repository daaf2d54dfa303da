#pragma once
// Lets buttons in any scene reach the one DebugTool that survives scene loads.
#include "engine/content/ScriptType.h"
#include "engine/core/Script.h"

class DebugToolAdapter : public engine::Script {
    ENGINE_SCRIPT(DebugToolAdapter)
public:
    void LoadScene0();
    void LoadScene1();

    static void Describe(engine::TypeBuilder<DebugToolAdapter>& t) {
        t.Op("LoadScene0", &DebugToolAdapter::LoadScene0);
        t.Op("LoadScene1", &DebugToolAdapter::LoadScene1);
    }
};
