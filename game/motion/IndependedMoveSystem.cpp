/*
 * Moves and turns nodes over time from six lists of requests, one for each kind of motion. A
 * registering call takes the live request of its target from the list, or appends one, and
 * overwrites its data. OnUpdate then walks the lists in a fixed order through Advance, which steps
 * each request and finishes or drops it. Callbacks may register requests during a walk, so ended
 * entries are only marked and are erased after it. Requests of different kinds on one node run
 * side by side; where two write the same pose, the later list wins.
 */
#include "game/motion/IndependedMoveSystem.h"

#include <algorithm>

#include "engine/content/ScriptType.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Log.h"

ENGINE_REGISTER_SCRIPT(IndependedMoveSystem)

using engine::Node;
using engine::Quat;
using engine::Vec3;

namespace {

// Same target, not yet removed: the request that a new one of the same kind re-initialises.
template <typename R>
R* FindRequest(std::vector<R>& list, const Node* target) {
    for (R& r : list)
        if (!r.removed && r.target.get() == target) return &r;
    return nullptr;
}

// Keeps one live request per target in a list. A reused entry still holds its old values, so
// callers overwrite them, and they do so at once because the reference is lost when the list
// grows.
template <typename R>
R& FindOrAppend(std::vector<R>& list, Node* target) {
    if (R* r = FindRequest(list, target)) return *r;
    list.emplace_back();
    list.back().target = target;
    return list.back();
}

// Meant for after a walk: erasing shifts the entries, which would upset the indices in use.
template <typename R>
void Compact(std::vector<R>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const R& r) { return r.removed; }), list.end());
}

// Removes the request and runs its callback. The callback is moved out first: it may
// register requests (the list may grow and move) or re-initialise this very entry.
template <typename R>
void Finish(std::vector<R>& list, size_t i) {
    // Marked before the callback runs, so a callback that moves the same node again gets a new
    // entry, not this one.
    list[i].removed = true;
    IndependedMoveSystem::Action done = std::move(list[i].actionOnEnd);
    list[i].actionOnEnd = nullptr;
    list[i].target.Reset();
    if (done) done();
}

// A root's world pose is its local one; reading it so skips the matrix a move just made stale.
Vec3 WorldPosition(const Node& n) { return n.parent() ? n.transform.position() : n.transform.localPosition(); }
Quat WorldRotation(const Node& n) { return n.parent() ? n.transform.rotation() : n.transform.localRotation(); }

// Ends a request without running its callback, for a target that no longer exists.
template <typename R>
void Drop(std::vector<R>& list, size_t i) {
    list[i].removed = true;
    list[i].actionOnEnd = nullptr;
    list[i].target.Reset();
}

// One frame over a list of requests: skips removed ones, drops those whose target is gone and
// finishes those whose step says they are done. Requests added by callbacks start next frame.
// The step must not touch its request after running a callback (the list may have moved).
template <typename R, typename Step>
void Advance(std::vector<R>& list, Step&& step) {
    // The count is fixed before the walk. The extra test against list.size() covers a callback
    // that shrinks the list, as Initialize does.
    const size_t n = list.size();
    bool any = false;
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        R& r = list[i];
        if (r.removed) {
            any = true;
            continue;
        }
        Node* target = r.target.get();
        if (!target) {
            Drop(list, i);
            any = true;
        } else if (step(r, *target)) {
            Finish(list, i);
            any = true;
        }
    }
    if (any) Compact(list);
}

}  // namespace

void IndependedMoveSystem::Describe(engine::TypeBuilder<IndependedMoveSystem>& t) {
    t.Field("smoothCurve", &IndependedMoveSystem::smoothCurve);
    t.Field("rotationSmoothCurve", &IndependedMoveSystem::rotationSmoothCurve);
}

// Drops the requests without running their callbacks; the nodes stay where they are.
void IndependedMoveSystem::Initialize() {
    moveRequests.clear();
    rotationRequests.clear();
    pathRequests.clear();
    repeativeMoveData.clear();
    localMoveRequests.clear();
    localRotationRequests.clear();
}

// Ended entries stay in their list until its walk is over, so a count taken inside a callback has
// to leave them out.
size_t IndependedMoveSystem::RequestCount() const {
    auto live = [](const auto& list) {
        return static_cast<size_t>(std::count_if(list.begin(), list.end(), [](const auto& r) { return !r.removed; }));
    };
    return live(moveRequests) + live(rotationRequests) + live(pathRequests) + live(repeativeMoveData) + live(localMoveRequests) +
           live(localRotationRequests);
}

// ---------------------------------------------------------------- registration

void IndependedMoveSystem::Move(Node* target, Vec3 position, float duration, bool isSmooth, Action actionOnEnd) {
    if (!target) return;
    MoveData& r = FindOrAppend(moveRequests, target);
    // The start is read anew on each call, so redirecting a running move continues from where the
    // node is now.
    r.start = target->transform.position();
    r.end = position;
    r.duration = duration;
    r.elapsed = 0;
    r.isSmooth = isSmooth;
    // Replaces the callback of a move that was still running; the old one is not called.
    r.actionOnEnd = std::move(actionOnEnd);
}

void IndependedMoveSystem::MoveWithSpeed(Node* target, Vec3 position, float speed, bool isSmooth, Action actionOnEnd) {
    if (!target) return;
    // Speed is a divisor below. A refused call leaves a running move untouched and does not run
    // the new callback.
    if (speed <= 0) {
        engine::Log::Error("Cant move with 0 or negative speed");
        return;
    }
    // 6 units at speed 3 take 2 s. A node already at the position gets duration 0, so its callback
    // runs at the next step.
    Move(target, position, engine::math::Distance(target->transform.position(), position) / speed, isSmooth, std::move(actionOnEnd));
}

void IndependedMoveSystem::Rotate(Node* target, Quat targetRotation, float duration, bool isSmooth, Action actionOnEnd) {
    if (!target) return;
    RotationData& r = FindOrAppend(rotationRequests, target);
    r.startRotation = target->transform.rotation();
    r.targetRotation = targetRotation;
    r.duration = duration;
    r.elapsed = 0;
    r.isSmooth = isSmooth;
    r.actionOnEnd = std::move(actionOnEnd);
}

void IndependedMoveSystem::MoveLocal(Node* target, Vec3 position, float duration, bool isSmooth, Action actionOnEnd) {
    if (!target) return;
    LocalMoveData& r = FindOrAppend(localMoveRequests, target);
    // Local moves have their own list, so this does not replace a world move of the same node.
    // Both then run, and the local one is written later in the frame.
    r.start = target->transform.localPosition();
    r.end = position;
    r.duration = duration;
    r.elapsed = 0;
    r.isSmooth = isSmooth;
    r.actionOnEnd = std::move(actionOnEnd);
}

void IndependedMoveSystem::LocalRotate(Node* target, Quat targetRotation, float duration, bool isSmooth, Action actionOnEnd) {
    if (!target) return;
    LocalRotationData& r = FindOrAppend(localRotationRequests, target);
    r.startRotation = target->transform.localRotation();
    r.targetRotation = targetRotation;
    r.duration = duration;
    r.elapsed = 0;
    r.isSmooth = isSmooth;
    r.actionOnEnd = std::move(actionOnEnd);
}

void IndependedMoveSystem::GoPath(Node* target, const std::vector<engine::Ref<Node>>& path, float moveSpeed, float rotationSpeed,
                                  bool isRotateX, bool isRotate, Action actionOnEnd) {
    // Without a positive speed the node would not get nearer to a point and the request would stay
    // for good.
    if (!target || moveSpeed <= 0) return;
    PathData& r = FindOrAppend(pathRequests, target);
    r.points.clear();
    // Point 0 is the node's own position, so walking starts at point 1. Positions are copied, so
    // path nodes that move later do not change the route.
    r.points.push_back(target->transform.position());
    for (const auto& p : path)
        if (Node* n = p.get()) r.points.push_back(n->transform.position());  // a destroyed entry is no point
    r.currentPointId = 1;
    r.moveSpeed = moveSpeed;
    r.rotationSpeed = rotationSpeed;
    r.isRotateX = isRotateX;
    r.isRotate = isRotate;
    r.actionOnEnd = std::move(actionOnEnd);
}

void IndependedMoveSystem::DoRepeativeMove(Node* target, const std::vector<Vec3>& path, float duration, engine::Vec2 randomTimeRepeat,
                                           bool isSmooth, bool isAlsoRotate, float rotationSpeed, Action actionOnEnd) {
    if (!target) return;
    if (path.empty()) {
        // Nothing to walk along; registering it would leave the walker nowhere to be placed.
        engine::Log::Error("IndependedMoveSystem: " + target->Path() + ": a repeating walk needs at least one point");
        return;
    }
    RepeativeMoveData& r = FindOrAppend(repeativeMoveData, target);
    r.path.assign(path.begin(), path.end());
    r.duration = duration;
    r.randomTimeRepeat = randomTimeRepeat;
    r.isSmooth = isSmooth;
    r.isAlsoRotate = isAlsoRotate;
    r.rotationSpeed = rotationSpeed;
    r.actionOnEnd = std::move(actionOnEnd);
    r.elapsed = 0;
    r.fullPathLength = 0;
    r.segmentLengths.clear();
    // Entry i - 1 holds the length from point i - 1 to point i: points at x 0, 3 and 7 give
    // lengths 3 and 4 and a full length of 7.
    for (size_t i = 1; i < r.path.size(); ++i) {
        r.segmentLengths.push_back(engine::math::Distance(r.path[i - 1], r.path[i]));
        r.fullPathLength += r.segmentLengths.back();
    }
    // Counted from the start of a walk, as elapsed is: with duration 2 and a roll of 5 the node
    // rests for about 3 s. A roll below the duration does not cut the walk short.
    r.rolledRepeat = engine::Random::Range(randomTimeRepeat.x, randomTimeRepeat.y);
    // Puts the node on the first point now, not at the next update.
    Place(r);
}

void IndependedMoveSystem::Attach(Node* tr, Node* target) {
    if (!tr || !target) return;
    tr->SetParent(target, false);
    // The local pose is set after the new parent, so it counts relative to target and tr ends on
    // its origin. Scale is not set here.
    tr->transform.SetLocalRotation(engine::math::Identity());
    tr->transform.SetLocalPosition(Vec3(0, 0, 0));
}

// ---------------------------------------------------------------- the frame

void IndependedMoveSystem::OnUpdate() {
    const float dt = engine::Time::deltaTime();
    AdvanceMoves(moveRequests, false, dt);
    // World rotations have a curve of their own; local rotations share smoothCurve with the moves.
    AdvanceRotations(rotationRequests, false, rotationSmoothCurve, dt);
    AdvancePaths(dt);
    AdvanceRepeats(dt);
    AdvanceMoves(localMoveRequests, true, dt);
    AdvanceRotations(localRotationRequests, true, smoothCurve, dt);
}

void IndependedMoveSystem::AdvanceMoves(std::vector<MoveData>& list, bool local, float dt) {
    Advance(list, [&](MoveData& r, Node& target) {
        // Tested before stepping, so the callback comes one frame after the node is placed at the
        // end. With duration 1 and steps of 0.5, two frames move the node and the third finishes.
        if (r.elapsed >= r.duration) return true;
        r.elapsed += dt;
        // elapsed starts at 0, so passing the test above means that duration is above 0 and can
        // divide.
        float t = engine::math::Clamp01(r.elapsed / r.duration);
        if (r.isSmooth) t = smoothCurve.Evaluate(t);
        // The curve may return values outside 0 to 1; this second clamp keeps the node between
        // start and end.
        const Vec3 p = r.start + (r.end - r.start) * engine::math::Clamp01(t);
        if (local) target.transform.SetLocalPosition(p);
        else target.transform.SetPosition(p);
        return false;
    });
}

void IndependedMoveSystem::AdvanceRotations(std::vector<RotationData>& list, bool local, const engine::AnimationCurve& curve, float dt) {
    Advance(list, [&](RotationData& r, Node& target) {
        if (r.elapsed >= r.duration) return true;
        r.elapsed += dt;
        float t = engine::math::Clamp01(r.elapsed / r.duration);
        if (r.isSmooth) t = curve.Evaluate(t);
        const Quat q = engine::math::Nlerp(r.startRotation, r.targetRotation, t);
        if (local) target.transform.SetLocalRotation(q);
        else target.transform.SetRotation(q);
        return false;
    });
}

void IndependedMoveSystem::AdvancePaths(float dt) {
    Advance(pathRequests, [&](PathData& r, Node& target) {
        // A path without usable points holds just the start, so it finishes at its first step and
        // runs the callback.
        if (r.points.size() < 2 || r.currentPointId >= static_cast<int>(r.points.size())) return true;
        const Vec3 point = r.points[static_cast<size_t>(r.currentPointId)];
        // Each frame aims at one point only; distance left over on reaching it is not spent on the
        // next segment.
        const Vec3 pos = engine::math::MoveTowards(WorldPosition(target), point, r.moveSpeed * dt);
        target.transform.SetPosition(pos);
        Vec3 d = point - pos;
        if (r.isRotate && d != Vec3(0, 0, 0)) {
            // Ignoring the height difference keeps the node from tilting towards higher or lower
            // points.
            if (!r.isRotateX) d.y = 0;
            // A point straight above or below leaves no direction once y is cleared, so the
            // rotation is kept. rotationSpeed * dt is a share of the remaining turn, not an angle:
            // 5 at a dt of 0.02 gives 0.1.
            if (d != Vec3(0, 0, 0))
                target.transform.SetRotation(
                    engine::math::Nlerp(WorldRotation(target), engine::math::LookRotation(d), r.rotationSpeed * dt));
        }
        // Compares squared distances, so 0.001 means about 0.03 units. Placing the node on the
        // point keeps the small gap out of the next segment.
        if (engine::math::SqrDistance(WorldPosition(target), point) < 0.001f) {
            target.transform.SetPosition(point);
            if (++r.currentPointId >= static_cast<int>(r.points.size())) return true;
        }
        return false;
    });
}

void IndependedMoveSystem::AdvanceRepeats(float dt) {
    Advance(repeativeMoveData, [&](RepeativeMoveData& r, Node& target) {
        // The value before this step decides, so the frame that crosses the duration still walks,
        // with t clamped to 1. The rest begins in the frame after.
        const float before = r.elapsed;
        r.elapsed += dt;
        if (before >= r.duration) {
            if (r.elapsed > r.rolledRepeat) {
                Place(r);
                r.rolledRepeat = engine::Random::Range(r.randomTimeRepeat.x, r.randomTimeRepeat.y);
                // Runs as the next walk begins, after the rest, and again on each repeat.
                if (r.actionOnEnd) {
                    // A copy: the callback may re-initialise this request and replace itself.
                    Action again = r.actionOnEnd;
                    again();
                }
            }
            return false;  // a repeat never finishes by itself
        }
        float t = engine::math::Clamp01(r.elapsed / r.duration);
        if (r.isSmooth) t = smoothCurve.Evaluate(t);
        // t is a share of the whole length, not of the point count, so long and short segments are
        // walked at the same pace.
        const Vec3 pos = PointAtDistance(r.path, r.segmentLengths, t * r.fullPathLength);
        // Taken before SetPosition; afterwards the difference would be zero and give no direction.
        const Vec3 dir = pos - WorldPosition(target);
        target.transform.SetPosition(pos);
        if (r.isAlsoRotate && dir != Vec3(0, 0, 0))
            target.transform.SetRotation(
                engine::math::Nlerp(WorldRotation(target), engine::math::LookRotation(dir), r.rotationSpeed * dt));
        return false;
    });
}

// Rewinds a walk for both registration and repeats. Resetting elapsed is what makes AdvanceRepeats
// walk again.
void IndependedMoveSystem::Place(RepeativeMoveData& r) {
    Node* target = r.target.get();
    r.elapsed = 0;
    if (!target || r.path.empty()) return;
    target->transform.SetPosition(r.path[0]);
    // Facing needs two different points; otherwise the node keeps its rotation.
    if (r.isAlsoRotate && r.path.size() >= 2 && r.path[1] != r.path[0])
        target->transform.SetRotation(engine::math::LookRotation(r.path[1] - r.path[0]));
}

// Walks the segments until the one that contains s. With lengths 3 and 4 and s = 5, the first is
// passed, at becomes 3, and (5 - 3) / 4 gives the middle of the second.
Vec3 IndependedMoveSystem::PointAtDistance(const std::vector<Vec3>& path, const std::vector<float>& lengths, float s) {
    float at = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        const float len = lengths[i - 1];
        if (at + len > s) return path[i - 1] + (path[i] - path[i - 1]) * ((s - at) / len);
        at += len;
    }
    // Reached when s is the full length, as at t = 1, and for a path of one point. The path must
    // not be empty, which registration ensures.
    return path.back();
}
