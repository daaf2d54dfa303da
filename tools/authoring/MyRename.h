#pragma once
// Numbers the descendants of its node: "Slot (1)", "Slot (2)", ... in depth-first order,
// inactive ones included; the node itself keeps its name. An authoring command.
#include <string>

#include "engine/content/ScriptType.h"
#include "engine/core/Script.h"

class MyRename : public engine::Script {
    ENGINE_SCRIPT(MyRename)
public:
    std::string nameTemplete;

    void Rename();

    static void Describe(engine::TypeBuilder<MyRename>& t) {
        t.Field("nameTemplete", &MyRename::nameTemplete);
        t.Command("Rename", &MyRename::Rename);
    }
};
