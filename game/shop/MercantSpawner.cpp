/*
 * Fills the list of merchants for the current level from one template. A Level must exist first;
 * the list is then restarted and each pass instantiates the template below this node, gives it a
 * random model and sets it up for the location being shown. A pass that fails logs and adds
 * nothing, so an index in the list is not necessarily a spawn position.
 */
#include "game/shop/MercantSpawner.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/flow/Level.h"
#include "game/flow/LevelLocation.h"
#include "game/flow/LevelLocationManager.h"
#include "game/shop/Mercant.h"

ENGINE_REGISTER_SCRIPT(MercantSpawner)

void MercantSpawner::Describe(engine::TypeBuilder<MercantSpawner>& t) {
    t.Field("mercantTemplate", &MercantSpawner::mercantTemplate);
    t.Op("SpawnMercants", &MercantSpawner::SpawnMercants);
}

void MercantSpawner::Initialize() { DLOG_ENABLED(); }

void MercantSpawner::SpawnMercants() {
    DLOG("SpawnMercants");
    if (!Level::Instance) {
        engine::Log::Error("Cant spawn mercants when level isn't created");
        return;
    }
    mercants = {};
    for (int p = 0; p < 3; ++p) SpawnMercant(p);
}

void MercantSpawner::SpawnMercant(int position) {
    DLOG("SpawnMercants {0}", position);
    engine::Node* tmpl = mercantTemplate.get();
    if (!tmpl) {
        engine::Log::Error("MercantSpawner: " + node().Path() + ": mercantTemplate is not set");
        return;
    }
    engine::Node* made = engine::Instantiate(*tmpl, &node());
    made->transform.SetLocalPosition(engine::Vec3(0, 0, 0));
    Mercant* m = made->GetScript<Mercant>();
    if (!m) {
        engine::Log::Error("MercantSpawner: the merchant template " + tmpl->name() + " has no Mercant");
        return;
    }
    m->RandomizeModel();
    // The level number is the list index of the first location whose node is active in the
    // hierarchy: if only the second is active, it is 1. With no manager or no active location it
    // stays 0.
    int levelNum = 0;
    if (LevelLocationManager* locations = LevelLocationManager::Instance()) {
        const auto& list = locations->locationData;
        for (size_t i = 0; i < list.size(); ++i)
            if (LevelLocation* loc = list[i].locationToShow.get(); loc && loc->node().activeInHierarchy()) {
                levelNum = static_cast<int>(i);
                break;
            }
    }
    m->SetMercant(levelNum);
    mercants.push_back(m);
}
