#pragma once
// Shakes a list of transforms (usually the camera rig) for a set time: each frame all targets
// move by one shared random offset in their parents' x/y plane, shrinking linearly to nothing,
// and at the end each is put back exactly at its rest position. Started by scene bindings
// (Shake); no game code calls it.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/routines/Routine.h"
#include "game/core/Singleton.h"

class CameraShake : public Singleton<CameraShake> {
    ENGINE_SCRIPT(CameraShake)
public:
    // ---- scene values ----
    std::vector<engine::Ref<engine::Node>> targets;
    float duration = 0.5f;              // seconds of one shake
    float magnitude = 0.1f;             // largest offset, at the start of a shake
    bool isDoingConstantShake = false;  // keep the rest positions captured earlier

    // ---- run-time state ----
    bool isShaking = false;
    std::vector<engine::Vec3> origPositions;  // same order as targets

    void Initialize() {}

    void Shake();
    // The routine itself, for a caller that runs it under its own routine.
    engine::Routine ShakeCoroutine();

    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<CameraShake>& t);

private:
    void CapturePositions();
    void RestorePositions();
};
