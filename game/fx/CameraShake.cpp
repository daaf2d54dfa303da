/*
 * Moves the targets from one shared routine: CapturePositions stores their local positions, and
 * ShakeCoroutine writes rest position plus offset each frame, so offsets do not add up. isShaking
 * is set by the routine and cleared by RestorePositions, which OnDisable and OnDestroy also call
 * when the routine is cut short.
 */
#include "game/fx/CameraShake.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

ENGINE_REGISTER_SCRIPT(CameraShake)

void CameraShake::Describe(engine::TypeBuilder<CameraShake>& t) {
    t.Field("targets", &CameraShake::targets);
    t.Field("duration", &CameraShake::duration);
    t.Field("magnitude", &CameraShake::magnitude);
    t.Field("isDoingConstantShake", &CameraShake::isDoingConstantShake);
    t.Op("Shake", &CameraShake::Shake);
}

void CameraShake::OnStart() { CapturePositions(); }

void CameraShake::Shake() { engine::StartRoutine(*this, ShakeCoroutine()); }

engine::Routine CameraShake::ShakeCoroutine() {
    // A shake in progress is neither restarted nor prolonged.
    if (isShaking) co_return;
    // With the constant flag set, the positions captured by OnStart serve every run.
    if (!isDoingConstantShake) CapturePositions();
    isShaking = true;
    float elapsed = 0;
    while (elapsed < duration) {
        const engine::Vec2 p = engine::Random::insideUnitCircle();
        // Halfway through a 0.5 s shake the factor is 0.5, so a magnitude of 0.1 allows 0.05. A
        // duration of 0 skips the loop and thus the division.
        const float factor = (duration - elapsed) / duration;
        const engine::Vec3 offset(p.x * magnitude * factor, p.y * magnitude * factor, 0);
        for (size_t i = 0; i < targets.size() && i < origPositions.size(); ++i)
            if (targets[i]) targets[i]->transform.SetLocalPosition(origPositions[i] + offset);
        elapsed += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    RestorePositions();
}

// Deactivating the node ends the routine; the targets must not stay where the last frame put them.
void CameraShake::OnDisable() {
    if (isShaking && !node().activeInHierarchy()) RestorePositions();
}

void CameraShake::OnDestroy() {
    if (isShaking) RestorePositions();
}

void CameraShake::CapturePositions() {
    origPositions.clear();
    // An empty target still gets an entry, since both lists are matched by index.
    for (const auto& t : targets) origPositions.push_back(t ? t->transform.localPosition() : engine::Vec3(0));
}

void CameraShake::RestorePositions() {
    for (size_t i = 0; i < targets.size() && i < origPositions.size(); ++i)
        if (targets[i]) targets[i]->transform.SetLocalPosition(origPositions[i]);
    isShaking = false;
}
