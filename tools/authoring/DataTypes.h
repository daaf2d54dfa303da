#pragma once
// One walk over a script's fields (through their descriptions, into lists and nested records)
// that saves, reloads or renames every name reference it finds. Authoring tools: the game never
// calls them; DataTypesRunner offers them as commands.
#include <string>

namespace engine {
class Script;
}

class DataTypes {
public:
    static void GetNamesAll(engine::Script& script);
    static void FindByNamesAll(engine::Script& script);
    static void FindByRootNamesChildren(const std::string& nameOfScript, engine::Script& script, const std::string& rootName);
    static void FindByParentNamesChildren(const std::string& nameOfScript, engine::Script& script, const std::string& parentName);
    static void RenameObjectsLikeScriptNames(engine::Script& script, const std::string& forListOnly);

    // The name a record in a field of that name gets: every "m_" removed, the suffix added, one
    // leading "_" dropped, the first character upper-cased (m_closeButton -> CloseButton).
    static std::string NameFromField(const std::string& fieldName, const std::string& suffix);
};
