/*
 * Asks the engine once, on creation, to keep the node.
 */
#include "tools/authoring/MyDontDestroy.h"

#include "engine/core/Engine.h"

ENGINE_REGISTER_SCRIPT(MyDontDestroy)

void MyDontDestroy::OnCreate() { engine::Engine::Current().DontDestroyOnLoad(node()); }
