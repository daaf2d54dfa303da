/*
 * Picks which of the designer's listed locations is visible. Both show operations begin by hiding
 * the whole list; ShowFirstLocation then leaves the actual switch to LevelLocation::Activate,
 * which also keeps LevelLocation::Current up to date.
 */
#include "game/flow/LevelLocationManager.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "game/flow/LevelLocation.h"

ENGINE_REGISTER_SCRIPT(LevelLocationManager)

void LevelLocationManager::LocationData::DescribeStruct(engine::StructBuilder<LocationData>& s) {
    s.Field("fromToPrice", &LocationData::fromToPrice);
    s.Field("locationToShow", &LocationData::locationToShow);
}

void LevelLocationManager::Describe(engine::TypeBuilder<LevelLocationManager>& t) {
    t.Field("locationData", &LevelLocationManager::locationData);
    t.Op("ShowFirstLocation", &LevelLocationManager::ShowFirstLocation);
    t.Op("ShowLocationDependingOnPlayerItemPrice", &LevelLocationManager::ShowLocationDependingOnPlayerItemPrice);
}

void LevelLocationManager::Initialize() {
    HideAll();
    SetEnabled(true);
}

void LevelLocationManager::HideAll() {
    // Only the nodes are switched off. LevelLocation::Current keeps its value, so the next
    // Activate may find a location there that is already hidden.
    for (auto& d : locationData)
        if (LevelLocation* loc = d.locationToShow.get()) loc->node().SetActive(false);
}

void LevelLocationManager::ShowFirstLocation() {
    HideAll();
    // The hiding has already happened here, so an empty list or an empty first entry ends with no
    // listed location visible.
    if (locationData.empty() || !locationData.front().locationToShow) {
        engine::Log::Warning("LevelLocationManager: no first location to show");
        return;
    }
    locationData.front().locationToShow->Activate();
}

void LevelLocationManager::ShowLocationDependingOnPlayerItemPrice() { HideAll(); }
