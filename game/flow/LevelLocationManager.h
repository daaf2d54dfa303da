#pragma once
// Switches between alternative scene locations; at most one is shown.
#include <vector>

#include "engine/content/FieldTraits.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/core/Singleton.h"

class LevelLocation;

class LevelLocationManager : public Singleton<LevelLocationManager, SingletonDuplicate::LogAndDestroy> {
    ENGINE_SCRIPT(LevelLocationManager)
public:
    struct LocationData {
        engine::Vec2 fromToPrice{0, 0};  // price range; designer data, not read yet
        engine::Ref<LevelLocation> locationToShow;
        static void DescribeStruct(engine::StructBuilder<LocationData>& s);
    };

    std::vector<LocationData> locationData;

    // Hides every location, then enables the script.
    void Initialize();

    void ShowFirstLocation();
    // Choosing by price is not settled: hides every location and shows none.
    void ShowLocationDependingOnPlayerItemPrice();

    static void Describe(engine::TypeBuilder<LevelLocationManager>& t);

private:
    void HideAll();
};
