#pragma once
// Developer shortcuts to reload scenes. Lives on the node "PermanentGO", which survives scene
// loads once initialised; the copy a reloaded scene brings destroys its own node.
#include "engine/content/ScriptType.h"
#include "game/core/Singleton.h"

class DebugTool : public Singleton<DebugTool, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(DebugTool)
public:
    static constexpr const char* kNodeName = "PermanentGO";

    // The DebugTool on the node "PermanentGO"; null (with an error line) when there is none.
    static DebugTool* FindSingleton();
    // Becomes a root node kept across scene loads.
    void Initialize();

    void LoadScene0();
    void LoadScene1();

    static void Describe(engine::TypeBuilder<DebugTool>& t) {
        t.Op("LoadScene0", &DebugTool::LoadScene0);
        t.Op("LoadScene1", &DebugTool::LoadScene1);
    }
};
