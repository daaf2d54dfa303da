/*
 * Turns each authoring command into one DataTypes call per target script. Targets picks the
 * scripts, and the command methods pass on the runner's text fields unchanged, so the rules for
 * empty names and suffixes are those of DataTypes. The runner keeps no state between commands.
 */
#include "tools/authoring/DataTypesRunner.h"

#include "engine/core/Node.h"
#include "tools/authoring/DataTypes.h"

ENGINE_REGISTER_SCRIPT(DataTypesRunner)

void DataTypesRunner::Describe(engine::TypeBuilder<DataTypesRunner>& t) {
    t.Field("script", &DataTypesRunner::script)
        .Field("nameOfScript", &DataTypesRunner::nameOfScript)
        .Field("rootName", &DataTypesRunner::rootName)
        .Field("parentName", &DataTypesRunner::parentName)
        .Field("forListOnly", &DataTypesRunner::forListOnly);
    // The first argument is the name a command is run by, so renaming one breaks saved command
    // lines.
    t.Command("GetNamesAll", &DataTypesRunner::GetNamesAll);
    t.Command("FindByNamesAll", &DataTypesRunner::FindByNamesAll);
    t.Command("FindByRootNamesChildren", &DataTypesRunner::FindByRootNamesChildren);
    t.Command("FindByParentNamesChildren", &DataTypesRunner::FindByParentNamesChildren);
    t.Command("RenameObjectsLikeScriptNames", &DataTypesRunner::RenameObjectsLikeScriptNames);
}

// With `script` empty and no other script on the node the list is empty, and a command then does
// nothing.
std::vector<engine::Script*> DataTypesRunner::Targets() {
    if (engine::Script* s = script.get()) return {s};
    std::vector<engine::Script*> out;
    for (auto& s : node().scripts())
        if (s.get() != this) out.push_back(s.get());
    return out;
}

void DataTypesRunner::GetNamesAll() {
    for (engine::Script* s : Targets()) DataTypes::GetNamesAll(*s);
}
void DataTypesRunner::FindByNamesAll() {
    for (engine::Script* s : Targets()) DataTypes::FindByNamesAll(*s);
}
void DataTypesRunner::FindByRootNamesChildren() {
    for (engine::Script* s : Targets()) DataTypes::FindByRootNamesChildren(nameOfScript, *s, rootName);
}
void DataTypesRunner::FindByParentNamesChildren() {
    for (engine::Script* s : Targets()) DataTypes::FindByParentNamesChildren(nameOfScript, *s, parentName);
}
void DataTypesRunner::RenameObjectsLikeScriptNames() {
    // The suffix reaches plain fields as well as lists: with forListOnly "A", the object of
    // m_saveButton becomes "SaveButtonA".
    for (engine::Script* s : Targets()) DataTypes::RenameObjectsLikeScriptNames(*s, forListOnly);
}
