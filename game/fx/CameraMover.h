#pragma once
// Carries the main camera from one viewpoint to another: eases towards a target (or back to the
// start-up pose) once per frame in the late step, and offers a fixed one-second glide.
// Lives on the camera's node; Disable deactivates that node.
#include "engine/core/TypeInfo.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"

class CameraMover : public Singleton<CameraMover, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(CameraMover)
    DLOG_SWITCH(CameraMover)
public:
    // ---- scene values ----
    bool isAlwaysMoving = true;               // a target is never counted as reached: follow it every frame
    float smooth = 1;                         // easing speed, per second; overwritten by every SetAndMoveToTarget
    float reachDistance = 0.05f;              // arrival threshold (squared distance for targets, distance for the default pose)
    engine::Ref<engine::Node> defaultViewTr;  // first target, taken at start-up

    // ---- run-time state ----
    engine::Ref<engine::Node> cameraTr;
    engine::Ref<engine::Node> currentTarget;
    bool isMove = false;
    bool isMoveToDefaultPosition = false;
    engine::Vec3 defaultPosition{0};
    engine::Quat defaultRotation{1, 0, 0, 0};
    float defaultSmooth = 1;

    void Initialize();

    // _targetT none: stop following. speed exactly -1: the default speed; any other value as given.
    void SetAndMoveToTarget(engine::Node* _targetT, bool isInstantMove, float speed);
    void MoveAtDefaultPosition();
    // Only later calls that ask for the default speed see the change.
    void ChangeDefaultSpeed(float speed);
    void SetAsDefaultPosition(engine::Node* view);
    // One second of game time from the current pose to newTransform's (read anew each frame).
    void SetAndMoveToNewPosition(engine::Node* newTransform);
    void Enable();
    void Disable();

    void OnLateUpdate() override;

    static void Describe(engine::TypeBuilder<CameraMover>& t);

private:
    void MoveTowards(engine::Vec3 goalPosition, engine::Quat goalRotation);
    static engine::Routine MoveToNewPosition(CameraMover* self, engine::Ref<engine::Node> destination);
};
