/*
 * Moves and turns nodes over time from one central place. Registration calls such as Move or
 * GoPath store a request in the list for its kind, and the frame update advances the lists one
 * after another. A target has at most one live request per kind, so registering again takes over
 * the old entry. Plain moves are stepped one by one; rotations, paths and repeating walks are
 * gathered into the shared scratch run_, computed together and written back in list order. Entries
 * that end are only marked during a pass and erased after it, so indices hold while callbacks
 * register more.
 */
#include "game/motion/IndependedMoveSystem.h"

#include <algorithm>

#include "engine/content/ScriptType.h"
#include "engine/core/Lanes.h"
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

// The returned reference is good only until the list grows again, since emplace_back may move the
// entries. A reused entry still holds its old values, so the caller has to set elapsed, the
// callback and the rest itself.
template <typename R>
R& FindOrAppend(std::vector<R>& list, Node* target) {
    if (R* r = FindRequest(list, target)) return *r;
    list.emplace_back();
    list.back().target = target;
    return list.back();
}

// Keeps the order of the remaining entries, and with it the order in which they are stepped and
// written. It shifts indices, so it runs only after a pass.
template <typename R>
void Compact(std::vector<R>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const R& r) { return r.removed; }), list.end());
}

// Removes the request and runs its callback. The callback is moved out first: it may
// register requests (the list may grow and move) or re-initialise this very entry.
template <typename R>
void Finish(std::vector<R>& list, size_t i) {
    // With the mark set and the target reset before the call, a callback that registers the same
    // target again gets a new entry at the end of the list, which starts next frame.
    list[i].removed = true;
    IndependedMoveSystem::Action done = std::move(list[i].actionOnEnd);
    list[i].actionOnEnd = nullptr;
    list[i].target.Reset();
    if (done) done();
}

// A root's world pose is its local one; reading it so skips the matrix a move just made stale.
Vec3 WorldPosition(const Node& n) { return n.parent() ? n.transform.position() : n.transform.localPosition(); }
Quat WorldRotation(const Node& n) { return n.parent() ? n.transform.rotation() : n.transform.localRotation(); }

// Ends a request whose target is gone: the callback is discarded, not run.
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
    // The count is taken once: with 3 requests, a callback that appends a fourth still leaves the
    // pass ending at 3. The second test in the loop covers a callback that shrinks the list, as
    // Initialize does by clearing it.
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

// Forgets all requests without running their callbacks; the nodes stay where the last step left
// them.
void IndependedMoveSystem::Initialize() {
    moveRequests.clear();
    rotationRequests.clear();
    pathRequests.clear();
    repeativeMoveData.clear();
    localMoveRequests.clear();
    localRotationRequests.clear();
}

// Marked entries stay in their list until the pass ends, so they are left out here. A callback
// that asks for the count no longer sees its own request.
size_t IndependedMoveSystem::RequestCount() const {
    auto live = [](const auto& list) {
        return static_cast<size_t>(std::count_if(list.begin(), list.end(), [](const auto& r) { return !r.removed; }));
    };
    return live(moveRequests) + live(rotationRequests) + live(pathRequests) + live(repeativeMoveData) + live(localMoveRequests) +
           live(localRotationRequests);
}

// ---------------------------------------------------------------- registration

void IndependedMoveSystem::Move(Node* target, Vec3 position, float duration, bool isSmooth, Action actionOnEnd) {
    // A move registered while another is under way starts from where the target is now. If it was
    // to go from 0 to 10 and is replaced at 5, the new move starts at 5 with its full duration,
    // and the earlier callback is dropped without running.
    if (!target) return;
    MoveData& r = FindOrAppend(moveRequests, target);
    r.start = target->transform.position();
    r.end = position;
    r.duration = duration;
    r.elapsed = 0;
    r.isSmooth = isSmooth;
    r.actionOnEnd = std::move(actionOnEnd);
}

// Turns the speed into a duration from the present distance: 6 units at speed 3 take 2 seconds. A
// speed of 0 or less has no such duration, so it is logged and nothing is registered, which also
// means the callback never runs.
void IndependedMoveSystem::MoveWithSpeed(Node* target, Vec3 position, float speed, bool isSmooth, Action actionOnEnd) {
    if (!target) return;
    if (speed <= 0) {
        engine::Log::Error("Cant move with 0 or negative speed");
        return;
    }
    Move(target, position, engine::math::Distance(target->transform.position(), position) / speed, isSmooth, std::move(actionOnEnd));
}

// Works in world space and has its own list, so a target can move and rotate at the same time
// without one request replacing the other.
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

// Start and end are relative to the parent, so the target is carried along when the parent moves
// during the request.
void IndependedMoveSystem::MoveLocal(Node* target, Vec3 position, float duration, bool isSmooth, Action actionOnEnd) {
    if (!target) return;
    LocalMoveData& r = FindOrAppend(localMoveRequests, target);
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

// The path is copied as world positions, so moving its nodes later does not change the route.
// Point 0 is where the target stands now. When no entry of the path is left, that is the only
// point, and the next update finishes the request and runs the callback.
void IndependedMoveSystem::GoPath(Node* target, const std::vector<engine::Ref<Node>>& path, float moveSpeed, float rotationSpeed,
                                  bool isRotateX, bool isRotate, Action actionOnEnd) {
    if (!target || moveSpeed <= 0) return;
    PathData& r = FindOrAppend(pathRequests, target);
    r.points.clear();
    r.points.push_back(target->transform.position());
    for (const auto& p : path)
        if (Node* n = p.get()) r.points.push_back(n->transform.position());  // a destroyed entry is no point
    // Point 0 is the start itself, so the walk heads for point 1 first.
    r.currentPointId = 1;
    r.moveSpeed = moveSpeed;
    r.rotationSpeed = rotationSpeed;
    r.isRotateX = isRotateX;
    r.isRotate = isRotate;
    r.actionOnEnd = std::move(actionOnEnd);
}

// Walks the path in `duration` seconds, then stands until the rolled repeat time has passed,
// counted from the start of the walk and not from its end. With a duration of 2 and a roll of 6,
// the target walks for 2 seconds, stands for about 4 and starts over. The callback runs at each
// restart, not on arrival.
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
    // A reused entry carries the sums of its old path, so both are reset before adding. Entry i -
    // 1 of segmentLengths is the leg that ends at point i: points at 0, 3 and 7 on a line give
    // legs 3 and 4 and a full length of 7. A single point gives no legs and length 0.
    r.fullPathLength = 0;
    r.segmentLengths.clear();
    for (size_t i = 1; i < r.path.size(); ++i) {
        r.segmentLengths.push_back(engine::math::Distance(r.path[i - 1], r.path[i]));
        r.fullPathLength += r.segmentLengths.back();
    }
    r.rolledRepeat = engine::Random::Range(randomTimeRepeat.x, randomTimeRepeat.y);
    // Puts the target on the first point at once, while other kinds of request first write in an
    // update. It needs the path and isAlsoRotate already stored in the request.
    Place(r);
}

// The local pose is reset after the parent changes, so the node ends up at the target's origin
// with the target's rotation.
void IndependedMoveSystem::Attach(Node* tr, Node* target) {
    if (!tr || !target) return;
    tr->SetParent(target, false);
    tr->transform.SetLocalRotation(engine::math::Identity());
    tr->transform.SetLocalPosition(Vec3(0, 0, 0));
}

// ---------------------------------------------------------------- the frame

void IndependedMoveSystem::OnUpdate() {
    const float dt = engine::Time::deltaTime();
    // The order settles conflicts: when a target has live requests of several kinds, the list
    // stepped later writes last. A local move, for example, overrides the position a world move
    // set in the same frame.
    AdvanceMoves(moveRequests, false, dt);
    AdvanceRotations(rotationRequests, false, rotationSmoothCurve, dt);
    AdvancePaths(dt);
    AdvanceRepeats(dt);
    AdvanceMoves(localMoveRequests, true, dt);
    AdvanceRotations(localRotationRequests, true, smoothCurve, dt);
}

void IndependedMoveSystem::AdvanceMoves(std::vector<MoveData>& list, bool local, float dt) {
    Advance(list, [&](MoveData& r, Node& target) {
        // The end is tested before the step, so the end position is written in one frame and the
        // callback runs in the next. With a duration of 1 and frames of 0.4, the steps write at
        // 0.4, 0.8 and 1, and the fourth finishes. A duration of 0 also leaves here, before the
        // division below.
        if (r.elapsed >= r.duration) return true;
        r.elapsed += dt;
        float t = engine::math::Clamp01(r.elapsed / r.duration);
        if (r.isSmooth) t = smoothCurve.Evaluate(t);
        // Clamped again because the curve may return values outside 0 to 1; the target then stays
        // between start and end.
        const Vec3 p = r.start + (r.end - r.start) * engine::math::Clamp01(t);
        if (local) target.transform.SetLocalPosition(p);
        else target.transform.SetPosition(p);
        return false;
    });
}

void IndependedMoveSystem::Run::Clear() {
    index.clear();
    target.clear();
}

void IndependedMoveSystem::Run::Add(size_t i, Node* n) {
    index.push_back(i);
    target.push_back(n);
}

// The buffers are resized together and only grow, so the size of t stands for all of them, and a
// steady number of requests stops allocating. Old contents remain, so a run must write a slot
// before reading it.
void IndependedMoveSystem::Run::Fit() {
    const size_t n = size();
    if (t.size() < n) {
        t.resize(n);
        position.resize(n);
        direction.resize(n);
        from.resize(n);
        rotation.resize(n);
        flags.resize(n);
    }
}

namespace {

// Per-entry flags of a run.
constexpr uint8_t kTurn = 1, kArrive = 2, kWalk = 4, kWorldOnChild = 8;

}  // namespace

// Steps the list like Advance, but hands each stretch of requests that `runnable` accepts to
// `run`, which works them out together and writes them in order, up to and including an entry
// whose request has finished, if any: it returns that entry (then the request is finished here
// and the pass goes on after it) or the run's size. Everything else goes through `alone`, the
// one-request step.
template <typename R, typename Runnable, typename Alone, typename RunFn>
void IndependedMoveSystem::AdvanceInRuns(std::vector<R>& list, Runnable&& runnable, Alone&& alone, RunFn&& run) {
    const size_t n = list.size();
    bool any = false;
    size_t i = 0;
    while (i < n && i < list.size()) {
        R& r = list[i];
        if (r.removed) {
            any = true;
            ++i;
            continue;
        }
        Node* target = r.target.get();
        if (!target) {
            Drop(list, i);
            any = true;
            ++i;
            continue;
        }
        // With inRuns off, each live request takes the one-request step. With it on, that step is
        // left for the cases the batch cannot handle, such as a request that is about to finish.
        if (!inRuns || !runnable(r, *target)) {
            if (alone(r, *target)) {
                Finish(list, i);
                any = true;
            }
            ++i;
            continue;
        }
        run_.Clear();
        // Starts at the entry just accepted, so a run has at least one member. Removed and
        // targetless entries are passed over without ending the run, so the gathered indices may
        // have gaps: 2, 3 and 5 when entry 4 was removed.
        for (; i < n && i < list.size(); ++i) {
            R& q = list[i];
            if (q.removed) {
                any = true;
                continue;
            }
            Node* t = q.target.get();
            if (!t) {
                Drop(list, i);
                any = true;
                continue;
            }
            if (!runnable(q, *t)) break;
            run_.Add(i, t);
        }
        run_.Fit();
        // A result below the size names the entry that finished. With gathered indices 2, 3 and 5
        // and a result of 1, entry 3 is finished and the pass resumes at 4, so entry 5 is gathered
        // and worked out afresh after the callback. When the whole run was written, i already
        // stands at the first entry not gathered.
        if (const size_t k = run(run_); k < run_.size()) {
            const size_t finished = run_.index[k];
            Finish(list, finished);
            any = true;
            i = finished + 1;
        }
    }
    if (any) Compact(list);
}

// A walk's turn towards where it heads, for the first `count` packed entries: from `from`
// towards the look rotation of `direction` by the share in `t`, normalised as the transform
// would (what SetRotation of a root makes of Nlerp(from, LookRotation(direction), t)).
void IndependedMoveSystem::Turn(Run& run, size_t count) {
    // The caller packs direction, from and t by the same turn number, not by position in the run.
    // `rotation` first receives the look rotations and is then overwritten with the results, to be
    // read back in that packed order.
    engine::math::LookRotations(run.direction.data(), run.rotation.data(), count);
    engine::lanes::NlerpEach(run.from.data(), run.rotation.data(), run.t.data(), run.rotation.data(), count);
    engine::lanes::NormalizeEach(run.rotation.data(), count);
}

void IndependedMoveSystem::AdvanceRotations(std::vector<RotationData>& list, bool local, const engine::AnimationCurve& curve, float dt) {
    auto alone = [&](RotationData& r, Node& target) {
        if (r.elapsed >= r.duration) return true;
        r.elapsed += dt;
        float t = engine::math::Clamp01(r.elapsed / r.duration);
        if (r.isSmooth) t = curve.Evaluate(t);
        const Quat q = engine::math::Nlerp(r.startRotation, r.targetRotation, t);
        if (local) target.transform.SetLocalRotation(q);
        else target.transform.SetRotation(q);
        return false;
    };
    // A request whose time is up goes through `alone`, which finishes it. Nothing in a run can
    // therefore finish, and the batch below returns its full size.
    auto runnable = [](const RotationData& r, const Node&) { return r.elapsed < r.duration; };
    AdvanceInRuns(list, runnable, alone, [&](Run& run) {
        const size_t n = run.size();
        for (size_t k = 0; k < n; ++k) {
            const RotationData& r = list[run.index[k]];
            // Uses the time this frame will reach without storing it; elapsed itself is advanced
            // in the write loop below.
            run.t[k] = engine::math::Clamp01((r.elapsed + dt) / r.duration);
        }
        for (size_t k = 0; k < n; ++k)
            if (list[run.index[k]].isSmooth) run.t[k] = curve.Evaluate(run.t[k]);
        for (size_t k = 0; k < n; ++k) {
            const RotationData& r = list[run.index[k]];
            run.from[k] = r.startRotation;
            run.rotation[k] = r.targetRotation;
        }
        engine::lanes::NlerpEach(run.from.data(), run.rotation.data(), run.t.data(), run.rotation.data(), n);
        // A world rotation of a child is made local through its parent's pose at its turn: it
        // keeps the rotation as it is (in `from`) for SetRotation.
        for (size_t k = 0; k < n; ++k) {
            // Only a world rotation on a node with a parent needs the detour. Its plain result has
            // to be saved before NormalizeEach overwrites the shared buffer.
            run.flags[k] = !local && run.target[k]->parent() ? kWorldOnChild : 0;
            if (run.flags[k]) run.from[k] = run.rotation[k];
        }
        engine::lanes::NormalizeEach(run.rotation.data(), n);
        // Writing in list order matters for children: if a parent was turned earlier in this run,
        // SetRotation converts the child's world rotation through the parent's new pose.
        for (size_t k = 0; k < n; ++k) {
            list[run.index[k]].elapsed += dt;
            engine::Transform& tr = run.target[k]->transform;
            if (run.flags[k]) tr.SetRotation(run.from[k]);
            else tr.SetNormalizedLocalRotation(run.rotation[k]);
        }
        return n;
    });
}

void IndependedMoveSystem::AdvancePaths(float dt) {
    auto alone = [&](PathData& r, Node& target) {
        if (r.points.size() < 2 || r.currentPointId >= static_cast<int>(r.points.size())) return true;
        const Vec3 point = r.points[static_cast<size_t>(r.currentPointId)];
        const Vec3 pos = engine::math::MoveTowards(WorldPosition(target), point, r.moveSpeed * dt);
        target.transform.SetPosition(pos);
        // Taken after the move, so it points along what is left of the way. It is zero once the
        // target stands on the point, and the rotation is then left alone.
        Vec3 d = point - pos;
        if (r.isRotate && d != Vec3(0, 0, 0)) {
            // Without isRotateX the height difference is ignored and the target does not tilt
            // towards higher or lower points. A point straight above then leaves a zero direction,
            // which gives nothing to look along, hence the second test.
            if (!r.isRotateX) d.y = 0;
            if (d != Vec3(0, 0, 0))
                target.transform.SetRotation(
                    engine::math::Nlerp(WorldRotation(target), engine::math::LookRotation(d), r.rotationSpeed * dt));
        }
        // The limit is a squared distance, so the target counts as arrived within about 0.03 units
        // and is snapped onto the point. What is left of the frame's step is not spent on the next
        // leg. Unlike a timed move, reaching the last point finishes the request in the same
        // frame.
        if (engine::math::SqrDistance(WorldPosition(target), point) < 0.001f) {
            target.transform.SetPosition(point);
            if (++r.currentPointId >= static_cast<int>(r.points.size())) return true;
        }
        return false;
    };
    // A root reads back exactly the pose it was given, so its step needs no write in between.
    auto runnable = [](const PathData& r, const Node& target) {
        return !target.parent() && r.points.size() >= 2 && r.currentPointId < static_cast<int>(r.points.size());
    };
    AdvanceInRuns(pathRequests, runnable, alone, [&](Run& run) {
        const size_t n = run.size();
        size_t turns = 0;  // the turning entries' directions and rotations are packed in order
        for (size_t k = 0; k < n; ++k) {
            const PathData& r = pathRequests[run.index[k]];
            const Node& target = *run.target[k];
            const Vec3 point = r.points[static_cast<size_t>(r.currentPointId)];
            const Vec3 pos = engine::math::MoveTowards(target.transform.localPosition(), point, r.moveSpeed * dt);
            run.position[k] = pos;
            // Arrival is judged from the computed position, before anything is written, by the
            // same limit as in the one-request step.
            uint8_t flags = engine::math::SqrDistance(pos, point) < 0.001f ? kArrive : 0;
            Vec3 d = point - pos;
            if (r.isRotate && d != Vec3(0, 0, 0)) {
                if (!r.isRotateX) d.y = 0;
                if (d != Vec3(0, 0, 0)) {
                    flags |= kTurn;
                    run.direction[turns] = d;
                    run.from[turns] = target.transform.localRotation();
                    // Each turning entry takes the next free slot. If entries 0 and 2 of a run
                    // turn and entry 1 does not, their data lies in slots 0 and 1.
                    run.t[turns++] = r.rotationSpeed * dt;
                }
            }
            run.flags[k] = flags;
        }
        Turn(run, turns);
        // `turn` may advance only on entries flagged kTurn, in the order they were packed, or a
        // node would receive another's rotation.
        for (size_t k = 0, turn = 0; k < n; ++k) {
            engine::Transform& tr = run.target[k]->transform;
            tr.SetLocalPosition(run.position[k]);
            if (run.flags[k] & kTurn) tr.SetNormalizedLocalRotation(run.rotation[turn++]);
            if (run.flags[k] & kArrive) {
                PathData& r = pathRequests[run.index[k]];
                tr.SetLocalPosition(r.points[static_cast<size_t>(r.currentPointId)]);
                // Stops at the first finished path before later entries are written or advanced.
                // Its callback thus sees them as they were, just as when stepping one by one, and
                // they are computed again afterwards from whatever it changed.
                if (++r.currentPointId >= static_cast<int>(r.points.size())) return k;
            }
        }
        return n;
    });
}

void IndependedMoveSystem::AdvanceRepeats(float dt) {
    auto alone = [&](RepeativeMoveData& r, Node& target) {
        // The time before this frame decides between walking and waiting, so the frame that
        // crosses the duration still walks and places the target at its final point.
        const float before = r.elapsed;
        r.elapsed += dt;
        if (before >= r.duration) {
            if (r.elapsed > r.rolledRepeat) {
                // Place sets elapsed back to 0, then a new wait is rolled. The callback comes
                // last, so that nothing here overwrites what it registers.
                Place(r);
                r.rolledRepeat = engine::Random::Range(r.randomTimeRepeat.x, r.randomTimeRepeat.y);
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
        // The fraction is taken of the whole length, not per leg, so without smoothing the speed
        // is the same on short and long legs.
        const Vec3 pos = PointAtDistance(r.path, r.segmentLengths, t * r.fullPathLength);
        // Read before the position is set: the target turns along the way it moves this frame, and
        // keeps its rotation when it does not move.
        const Vec3 dir = pos - WorldPosition(target);
        target.transform.SetPosition(pos);
        if (r.isAlsoRotate && dir != Vec3(0, 0, 0))
            target.transform.SetRotation(
                engine::math::Nlerp(WorldRotation(target), engine::math::LookRotation(dir), r.rotationSpeed * dt));
        return false;
    };
    // Roots that walk or wait; a restart (placing, rolling, calling back) goes alone.
    auto runnable = [&](const RepeativeMoveData& r, const Node& target) {
        // The second half is the exact opposite of the restart test in `alone`, so an entry due to
        // restart this frame never gets into a run.
        return !target.parent() && (r.elapsed < r.duration || !(r.elapsed + dt > r.rolledRepeat));
    };
    AdvanceInRuns(repeativeMoveData, runnable, alone, [&](Run& run) {
        const size_t n = run.size();
        for (size_t k = 0; k < n; ++k) {
            const RepeativeMoveData& r = repeativeMoveData[run.index[k]];
            // Waiting entries join the run too, so they do not split it; without kWalk only their
            // elapsed time advances.
            run.flags[k] = r.elapsed < r.duration ? kWalk : 0;
            // Also computed for waiting entries, but never used for them: the loops below check
            // kWalk first, and only walkers can get kTurn.
            run.t[k] = engine::math::Clamp01((r.elapsed + dt) / r.duration);
        }
        for (size_t k = 0; k < n; ++k)
            if ((run.flags[k] & kWalk) && repeativeMoveData[run.index[k]].isSmooth) run.t[k] = smoothCurve.Evaluate(run.t[k]);
        size_t turns = 0;
        for (size_t k = 0; k < n; ++k) {
            if (!(run.flags[k] & kWalk)) continue;
            const RepeativeMoveData& r = repeativeMoveData[run.index[k]];
            const Node& target = *run.target[k];
            run.position[k] = PointAtDistance(r.path, r.segmentLengths, run.t[k] * r.fullPathLength);
            const Vec3 dir = run.position[k] - target.transform.localPosition();
            if (r.isAlsoRotate && dir != Vec3(0, 0, 0)) {
                run.flags[k] |= kTurn;
                run.direction[turns] = dir;
                run.from[turns++] = target.transform.localRotation();
            }
        }
        // The fractions are spent: the same slot holds each turn's share.
        for (size_t k = 0, turn = 0; k < n; ++k)
            if (run.flags[k] & kTurn) run.t[turn++] = repeativeMoveData[run.index[k]].rotationSpeed * dt;
        Turn(run, turns);
        // Time advances for all entries before the kWalk test, since waiting ones need it to reach
        // their restart.
        for (size_t k = 0, turn = 0; k < n; ++k) {
            repeativeMoveData[run.index[k]].elapsed += dt;
            if (!(run.flags[k] & kWalk)) continue;
            engine::Transform& tr = run.target[k]->transform;
            tr.SetLocalPosition(run.position[k]);
            if (run.flags[k] & kTurn) tr.SetNormalizedLocalRotation(run.rotation[turn++]);
        }
        return n;
    });
}

// Restarts the walk: the clock goes to 0, and the target jumps to the first point and, if it
// rotates, faces along the first leg at once instead of easing into it. Two equal first points
// give no direction, so the rotation is kept.
void IndependedMoveSystem::Place(RepeativeMoveData& r) {
    Node* target = r.target.get();
    r.elapsed = 0;
    if (!target || r.path.empty()) return;
    target->transform.SetPosition(r.path[0]);
    if (r.isAlsoRotate && r.path.size() >= 2 && r.path[1] != r.path[0])
        target->transform.SetRotation(engine::math::LookRotation(r.path[1] - r.path[0]));
}

// Finds the point at distance s along the path. With points at 0, 3 and 7 and s = 5, the first leg
// ends at 3, so the second is used at (5 - 3) / 4, half of it, giving 5. At s = 7 no leg reaches
// beyond s and the last point is returned. For s of 0 or more, a leg of length 0 is passed over by
// the strict comparison, so it is never divided by. The path must not be empty.
Vec3 IndependedMoveSystem::PointAtDistance(const std::vector<Vec3>& path, const std::vector<float>& lengths, float s) {
    float at = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        const float len = lengths[i - 1];
        if (at + len > s) return path[i - 1] + (path[i] - path[i - 1]) * ((s - at) / len);
        at += len;
    }
    return path.back();
}
