#pragma once
// The level catalogue: level templates in play order and one background material per level.
#include <vector>

#include "engine/content/Asset.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "game/core/Singleton.h"

class EditorDatabase : public Singleton<EditorDatabase, SingletonDuplicate::LogAndDestroy> {
    ENGINE_SCRIPT(EditorDatabase)
public:
    // Authored dialogue texts; carried for the designers, not read by level loading.
    std::vector<engine::Ref<engine::Asset>> textDatas;
    // Entry i is catalogue index i; an entry may be empty.
    std::vector<engine::Ref<engine::Node>> levelDatas;
    // Entry i is the background of catalogue index i; may be shorter than levelDatas.
    std::vector<engine::Ref<engine::Material>> backgroundColors;

    void Initialize() { SetEnabled(true); }

    static void Describe(engine::TypeBuilder<EditorDatabase>& t);
};
