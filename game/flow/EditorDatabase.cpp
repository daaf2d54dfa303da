#include "game/flow/EditorDatabase.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT(EditorDatabase)

void EditorDatabase::Describe(engine::TypeBuilder<EditorDatabase>& t) {
    t.Field("textDatas", &EditorDatabase::textDatas);
    t.Field("levelDatas", &EditorDatabase::levelDatas);
    // A broken level template costs only its own entry: the catalogue treats it as empty.
    t.FailedAssetsLeaveEmpty("levelDatas");
    t.Field("backgroundColors", &EditorDatabase::backgroundColors);
}
