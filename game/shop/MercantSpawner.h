#pragma once
// Spawns the three merchants of a level at its own origin.
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"

class Mercant;

class MercantSpawner : public Singleton<MercantSpawner> {
    ENGINE_SCRIPT(MercantSpawner)
    DLOG_SWITCH(MercantSpawner)
public:
    engine::Ref<engine::Node> mercantTemplate;
    std::vector<engine::Ref<Mercant>> mercants;  // the spawned ones

    void Initialize();
    void SpawnMercants();

    static void Describe(engine::TypeBuilder<MercantSpawner>& t);

private:
    void SpawnMercant(int position);
};
