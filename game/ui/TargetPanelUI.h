#pragma once
// A pointer panel on the UI canvas that follows a world position on screen.
#include "engine/core/TypeInfo.h"
#include "engine/core/Transform.h"
#include "game/core/Singleton.h"

class TargetPanelUI : public Singleton<TargetPanelUI, SingletonDuplicate::LogAndDestroy> {
    ENGINE_SCRIPT(TargetPanelUI)
public:
    engine::Ref<engine::Node> target;  // the pointer panel on the canvas

    // Singleton: hides the target, marks the script enabled.
    void Initialize();

    void SetDisabled();
    // Shows the target and puts it at the main camera's screen point of the world position.
    void Move(const engine::Transform& world);

    static void Describe(engine::TypeBuilder<TargetPanelUI>& t);
};
