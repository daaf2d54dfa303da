/*
 * Creates the playable level from a template in the EditorDatabase catalogue and keeps the
 * reference to it. CreateLevel works in a fixed order: choose the catalogue index, destroy the old
 * level, validate the choice, instantiate, set the background, publish the level, and finally
 * store the level number. MainData supplies the number and receives it back, while CacheUtil keeps
 * a second copy under "currentLevel". Other scripts reach the running level through currentLevel
 * or Level::Instance.
 */
#include "game/flow/LevelManager.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/data/CacheUtil.h"
#include "game/data/MainData.h"
#include "game/flow/EditorDatabase.h"
#include "game/flow/Level.h"
#include "game/fx/BackgroundScript.h"

ENGINE_REGISTER_SCRIPT(LevelManager)

void LevelManager::Describe(engine::TypeBuilder<LevelManager>& t) {
    t.Field("alwaysLoadLevelId", &LevelManager::alwaysLoadLevelId);
    t.Op("CreateCurrentLevel", &LevelManager::CreateCurrentLevel);
    t.Op("DestroyCurrentLevel", &LevelManager::DestroyCurrentLevel);
    t.Op("CreateLevel1", &LevelManager::CreateLevel1);
    t.Op("CheckAllLevels", &LevelManager::CheckAllLevels);
}

void LevelManager::Initialize() {
    DLOG_ENABLED();
    SetEnabled(true);
}

void LevelManager::CreateCurrentLevel() {
    MainData* data = MainData::Instance();
    // Without MainData the request falls back to level number 0.
    CreateLevel(data ? data->currentLevel : 0, true);
}

void LevelManager::CreateLevel(int index, bool isRewriteMainDataLevelId) {
    DLOG("CreateLevel {0}/{1}", index, isRewriteMainDataLevelId);
    EditorDatabase* db = EditorDatabase::Instance();
    const int count = db ? static_cast<int>(db->levelDatas.size()) : 0;

    currentIndex = index;
    // Level numbers may run past the catalogue and then start over. With 5 templates, number 4
    // stays 4 and number 7 becomes 7 % 5 = 2.
    if (count > 0 && index > count - 1) currentIndex = index % count;

    // The override is applied after the wrap and is not wrapped itself, so a value outside the
    // catalogue is caught by the range check below.
    if (alwaysLoadLevelId != -1) {
        engine::Log::WarningF(
            "<color=yellow>Caution, alwaysLoadLevelId is not -1, so it will load always the same level! levelId: {}</color>",
            alwaysLoadLevelId);
        currentIndex = alwaysLoadLevelId;
    }

    // The old level goes before the new choice is validated. A request that fails further down
    // therefore leaves no current level at all.
    if (currentLevel) DestroyCurrentLevel();

    if (count == 0) engine::Log::Error("You forgot fill level data?");

    DLOG("CreateLevel try with id {0} selected id : {1} max lvl: {2}", index, currentIndex, count - 1);

    if (count == 0) {
        engine::Log::Error("levelDatas is empty!");
        return;
    }
    if (currentIndex < 0 || currentIndex >= count) {
        engine::Log::ErrorF("levelDatas is out of range db:{}, id:{}", count, currentIndex);
        return;
    }
    engine::Node* levelTemplate = db->levelDatas[static_cast<size_t>(currentIndex)].get();
    if (!levelTemplate) {
        engine::Log::ErrorF("levelDatas at index {} is null", currentIndex);
        return;
    }

    engine::Node* instance = engine::Instantiate(*levelTemplate);
    Level* level = instance ? instance->GetScript<Level>() : nullptr;
    if (!level) {
        // A template without its root script would leave a level that nothing can start.
        engine::Log::ErrorF("levelDatas at index {} has no Level at its root", currentIndex);
        // The copy already exists in the scene at this point, so it has to be removed again.
        if (instance) engine::Destroy(instance);
        return;
    }
    currentLevel = level;

    if (BackgroundScript* bg = BackgroundScript::Instance()) {
        // There may be fewer backgrounds than templates; a level beyond the end of that list keeps
        // the background that is already showing.
        if (currentIndex < static_cast<int>(db->backgroundColors.size()))
            bg->SetMaterial(db->backgroundColors[static_cast<size_t>(currentIndex)]);
        else engine::Log::InfoF("Cant create bg for level with index {}", currentIndex);
    }

    Level::Instance = currentLevel;

    if (isRewriteMainDataLevelId) {
        // Stores the unwrapped number, so progress keeps counting: in the example of 5 templates,
        // number 7 plays template 2 but 7 is saved.
        if (MainData* data = MainData::Instance()) data->currentLevel = index;
        CacheUtil::Set("currentLevel", index);
    }
}

void LevelManager::DestroyCurrentLevel() {
    DLOG("DestroyCurrentLevel {0}", currentLevel ? currentLevel->node().name() : std::string("null"));
    // The reference is cleared even if the level is already gone, so calling this with no level
    // does nothing beyond the log line.
    if (Level* level = currentLevel.get()) level->DestroySelf();
    currentLevel.Reset();
}

int LevelManager::GetLevelIdInList() const {
    Level* level = currentLevel.get();
    if (!level) return -1;
    EditorDatabase* db = EditorDatabase::Instance();
    if (!db) return -1;
    // The level holds no link to its template, so the match is by name: an instance named
    // "A(Clone)" belongs to the template named "A". If two templates share a name, the first index
    // is returned, and renaming the instance makes the search give -1.
    const std::string& name = level->node().name();
    for (size_t i = 0; i < db->levelDatas.size(); ++i)
        if (engine::Node* t = db->levelDatas[i].get(); t && t->name() + "(Clone)" == name) return static_cast<int>(i);
    return -1;
}

void LevelManager::CheckAllLevels() {
    EditorDatabase* db = EditorDatabase::Instance();
    if (!db || db->levelDatas.empty()) {
        engine::Log::Error("levelDatas is empty!");
        return;
    }
    for (size_t i = 0; i < db->levelDatas.size(); ++i) {
        DLOG("IsLevelValidLogs {0}", i);
        if (!db->levelDatas[i]) engine::Log::ErrorF("levelDatas at index {} is null", i);
    }
}
