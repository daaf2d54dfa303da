// A saved level file, while its level waits for the first tap, is swapped in place: the
// catalogue takes the new template and the level is made again, instead of the whole game
// scene being rebuilt (which takes several times longer). Anything else rebuilds the scene.
#include <map>
#include <string>
#include <vector>

#include "engine/app/ContentWatcher.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/NodeTemplate.h"
#include "engine/core/Log.h"
#include "game/data/MainData.h"
#include "game/flow/EditorDatabase.h"
#include "game/flow/LevelManager.h"

namespace {

bool SwapLevels(engine::Engine&, const std::vector<std::string>& assets) {
    EditorDatabase* db = EditorDatabase::Instance();
    LevelManager* levels = LevelManager::Instance();
    MainData* data = MainData::Instance();
    if (!db || !levels || !data || data->gameState != MainData::GameState::TapToStartWindow || assets.empty()) return false;
    std::map<std::string, std::vector<size_t>> entries;
    for (size_t i = 0; i < db->levelDatas.size(); ++i)
        if (const engine::NodeTemplate* t = db->levelDatas[i] ? engine::NodeTemplate::OfRoot(db->levelDatas[i].get()) : nullptr)
            entries[t->assetPath].push_back(i);
    // Only catalogue levels: whatever else was read again may be used anywhere in the scene.
    for (auto& a : assets)
        if (!entries.count(a)) return false;
    for (auto& a : assets) {
        engine::Node* root = engine::AssetDatabase::Current().Load<engine::NodeTemplate>(a)->root();
        for (size_t i : entries[a]) db->levelDatas[i] = engine::Ref<engine::Node>(root);
    }
    levels->DestroyCurrentLevel();
    levels->CreateLevel(data->currentLevel, false);
    return true;
}

const bool g_registered = [] {
    engine::ContentWatcher::InPlaceReload() = SwapLevels;
    return true;
}();

}  // namespace
