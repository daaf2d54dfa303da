#pragma once
// One alternative scene location; at most one is shown (Current). Merchants walk its paths.
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"

class LevelLocation : public engine::Script {
    ENGINE_SCRIPT(LevelLocation)
public:
    engine::Ref<engine::Node> targetMercantPoint;               // where a merchant stops
    std::vector<engine::Ref<engine::Node>> enterMercantPoints;  // walking path into the location
    std::vector<engine::Ref<engine::Node>> exitMercantPoints;   // walking path out of it
    bool isShowGizmo = false;                                   // authoring: draw the paths

    // The paths as editor drawing: enter path green, exit path red, a line between consecutive
    // points. Drawn each frame with isShowGizmo while the inspector is open or `--debug
    // LevelLocation` is on.
    static inline bool isDebug = false;
    void DrawGizmo() const;
    void OnLateUpdate() override;

    // The shown location, or none.
    static engine::Ref<LevelLocation> Current;

    void Activate();

    static void Describe(engine::TypeBuilder<LevelLocation>& t);
};
