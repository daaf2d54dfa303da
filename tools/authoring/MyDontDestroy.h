#pragma once
// Keeps its node across scene loads (a root node; the engine warns for any other).
#include "engine/content/ScriptType.h"
#include "engine/core/Script.h"

class MyDontDestroy : public engine::Script {
    ENGINE_SCRIPT(MyDontDestroy)
public:
    void OnCreate() override;
};
