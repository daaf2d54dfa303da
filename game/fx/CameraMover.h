#pragma once
// Carries the main camera between viewpoints. For now the operations write their debug line
// only; the easing comes with the camera mover itself.
#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"

class CameraMover : public Singleton<CameraMover, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(CameraMover)
    DLOG_SWITCH(CameraMover)
public:
    void Initialize();

    // _targetT none: stop following. speed -1: the mover's default speed.
    void SetAndMoveToTarget(engine::Node* _targetT, bool isInstantMove, float speed);
    void Enable();

    static void Describe(engine::TypeBuilder<CameraMover>& t);
};
