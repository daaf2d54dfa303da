#pragma once
// Offers the DataTypes walks as authoring commands (inspector buttons, `--edit FILE --run
// 'Node:DataTypesRunner.FindByNamesAll' --save`). It acts on `script`, or, when that is none,
// on every other script of its own node.
#include <string>
#include <vector>

#include "engine/content/ScriptType.h"
#include "engine/core/Script.h"

class DataTypesRunner : public engine::Script {
    ENGINE_SCRIPT(DataTypesRunner)
public:
    engine::Ref<engine::Script> script;
    std::string nameOfScript;  // the qualifier when rootName or parentName is empty
    std::string rootName;
    std::string parentName;
    std::string forListOnly;  // suffix of the renamed objects' names

    void GetNamesAll();
    void FindByNamesAll();
    void FindByRootNamesChildren();
    void FindByParentNamesChildren();
    void RenameObjectsLikeScriptNames();

    static void Describe(engine::TypeBuilder<DataTypesRunner>& t);

private:
    std::vector<engine::Script*> Targets();
};
