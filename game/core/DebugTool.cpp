/*
 * Gives Singleton::Init a lookup by node name in place of its scene search, so Instance() yields
 * null after an error line when that lookup fails; Initialize then detaches the found node before
 * marking it persistent.
 */
#include "game/core/DebugTool.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

ENGINE_REGISTER_SCRIPT(DebugTool)

DebugTool* DebugTool::FindSingleton() {
    engine::Node* n = engine::Engine::Current().FindNode(kNodeName);
    DebugTool* tool = n ? n->GetScript<DebugTool>() : nullptr;
    if (!tool) engine::Log::Error(std::string("DebugTool needs a node named ") + kNodeName + " holding it");
    return tool;
}

void DebugTool::Initialize() {
    node().SetParent(nullptr);
    engine::Engine::Current().DontDestroyOnLoad(node());
    SetEnabled(true);
}

void DebugTool::LoadScene0() { engine::Engine::Current().LoadScene(0); }
void DebugTool::LoadScene1() { engine::Engine::Current().LoadScene(1); }
