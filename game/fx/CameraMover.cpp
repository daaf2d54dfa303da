/*
 * Moves the camera node towards a target a little each frame. The Set and Move calls only record
 * what is wanted in currentTarget, smooth, isMove and isMoveToDefaultPosition; OnLateUpdate reads
 * them, decides whether the goal is reached and otherwise lets MoveTowards take one step.
 * SetAndMoveToNewPosition works apart from this state, as a routine that writes the camera pose
 * itself. Initialize has to run first, since it records the default speed and pose that later
 * calls fall back on.
 */
#include "game/fx/CameraMover.h"

#include <algorithm>

#include "engine/content/ScriptType.h"
#include "engine/core/Time.h"

ENGINE_REGISTER_SCRIPT(CameraMover)

void CameraMover::Describe(engine::TypeBuilder<CameraMover>& t) {
    t.Field("isAlwaysMoving", &CameraMover::isAlwaysMoving);
    t.Field("smooth", &CameraMover::smooth);
    t.Field("reachDistance", &CameraMover::reachDistance);
    t.Field("defaultViewTr", &CameraMover::defaultViewTr);
    t.Op("MoveAtDefaultPosition", &CameraMover::MoveAtDefaultPosition);
    t.Op("ChangeDefaultSpeed", &CameraMover::ChangeDefaultSpeed);
    t.Op("Enable", &CameraMover::Enable);
    t.Op("Disable", &CameraMover::Disable);
}

void CameraMover::Initialize() {
    cameraTr = &node();
    currentTarget = defaultViewTr;
    // Saved now because SetAndMoveToTarget overwrites smooth with the speed of each request.
    defaultSmooth = smooth;
    // The default pose is where the camera stands now, not defaultViewTr's pose.
    SetAsDefaultPosition(&node());
    SetEnabled(true);
}

void CameraMover::SetAndMoveToTarget(engine::Node* _targetT, bool isInstantMove, float speed) {
    DLOG("SetAndMoveToTarget {0}", _targetT ? _targetT->name() : std::string("null"));
    // The value -1 means the default speed. As smooth is set on every call, a fast move does not
    // carry its speed over to the next one.
    smooth = speed == -1.0f ? defaultSmooth : speed;
    currentTarget = _targetT;
    isMove = true;
    // A new target cancels a return to the default pose that is still under way.
    isMoveToDefaultPosition = false;
    // The snap does not end the movement: isMove stays set, and OnLateUpdate clears it once it
    // finds the camera at the target, or keeps following if isAlwaysMoving is on.
    if (isInstantMove && _targetT) {
        transform().SetPosition(_targetT->transform.position());
        transform().SetRotation(_targetT->transform.rotation());
    }
}

void CameraMover::MoveAtDefaultPosition() {
    DLOG("MoveAtDefaultPosition");
    isMove = true;
    isMoveToDefaultPosition = true;
}

void CameraMover::ChangeDefaultSpeed(float speed) {
    DLOG("ChangeDefaultSpeed {0}", speed);
    // A movement already running keeps its speed; the new default counts from the next request
    // made with -1.
    defaultSmooth = speed;
}

void CameraMover::SetAsDefaultPosition(engine::Node* view) {
    DLOG("SetAsDefaultPosition");
    if (!view) return;
    engine::Vec3 p = view->transform.position();
    engine::Quat q = view->transform.rotation();
    // Besides recording the pose, this puts the camera there at once. When Initialize passes the
    // camera's own node, the pose is written back unchanged.
    transform().SetPosition(p);
    transform().SetRotation(q);
    defaultPosition = p;
    defaultRotation = q;
}

void CameraMover::SetAndMoveToNewPosition(engine::Node* newTransform) {
    if (!newTransform) return;
    engine::StartRoutine(*this, MoveToNewPosition(this, newTransform));
}

engine::Routine CameraMover::MoveToNewPosition(CameraMover* self, engine::Ref<engine::Node> destination) {
    engine::Transform& cam = self->transform();
    const engine::Vec3 startPosition = cam.position();
    const engine::Quat startRotation = cam.rotation();
    float t = 0;
    for (;;) {
        // A destination destroyed mid-glide leaves the camera where it got to.
        if (!destination) co_return;
        // Progress equals elapsed seconds, so the glide takes one second whatever the distance.
        t = engine::math::Clamp01(t + engine::Time::deltaTime());
        // The destination's pose is read again each frame, so the camera also ends up on a
        // destination that moves during the glide.
        cam.SetPosition(startPosition + (destination->transform.position() - startPosition) * t);
        cam.SetRotation(engine::math::Slerp(startRotation, destination->transform.rotation(), t));
        co_await engine::NextFrame{};
        // Tested after the pose is written, so the step with t = 1 is still applied and the camera
        // arrives exactly.
        if (t >= 1) co_return;
    }
}

void CameraMover::Enable() {
    DLOG("Enable");
    node().SetActive(true);
}

void CameraMover::Disable() {
    DLOG("Disable");
    node().SetActive(false);
}

void CameraMover::OnLateUpdate() {
    if (!isMove) return;
    // Covers both a target that was destroyed and a null passed on purpose to halt the mover, as
    // the happy ending does.
    if (!currentTarget) {
        isMove = false;
        return;
    }
    engine::Vec3 camPosition = transform().position();
    if (isMoveToDefaultPosition) {
        if (engine::math::Distance(camPosition, defaultPosition) > reachDistance) MoveTowards(defaultPosition, defaultRotation);
        else isMove = false;
        return;
    }
    engine::Vec3 targetPosition = currentTarget->transform.position();
    // With isAlwaysMoving the target never counts as reached, so the camera goes on following it.
    bool reached = !isAlwaysMoving && engine::math::SqrDistance(camPosition, targetPosition) < reachDistance;
    if (reached) isMove = false;
    else MoveTowards(targetPosition, currentTarget->transform.rotation());
}

void CameraMover::MoveTowards(engine::Vec3 goalPosition, engine::Quat goalRotation) {
    // The step is a share of the distance left, so the camera slows down as it gets closer. At
    // 0.02 s per frame, speed 2.5 covers 0.05 of the rest, while 250 gives 5, which is clamped to
    // 1 and arrives in a single frame. Without the clamp it would overshoot the goal.
    float k = engine::math::Clamp01(engine::Time::deltaTime() * smooth);
    engine::Transform& cam = transform();
    engine::Vec3 p = cam.position();
    cam.SetPosition(p + (goalPosition - p) * k);
    cam.SetRotation(engine::math::Nlerp(cam.rotation(), goalRotation, k));
}
