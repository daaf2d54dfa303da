#pragma once
// Moves, turns and walks transforms without a routine per request. A caller registers a
// request; the system advances every request once per frame (OnUpdate) and runs its end
// callback when it is done. A transform has at most one request of each kind: a new request of
// that kind re-initialises the old one in place (its callback is dropped unrun).
//
// The six lists are advanced in a fixed order: world moves, world rotations, point-list
// follows, repeating walks, local moves, local rotations. Requests registered during a pass
// (from an end callback) are first advanced in the next frame; removals are compacted after
// each list's pass, so a removal never makes the next request be skipped. A steady frame
// allocates nothing.
//
// Turns and walks go in runs: the new poses of a run of requests are worked out first, one
// small step of the math at a time over the whole run (so that the square roots and divisions
// of different requests overlap instead of waiting on each other), then written in request
// order. The numbers are those of doing one request after the other. A request that ends or
// calls back, and a walk whose target has a parent (its world pose may depend on writes made
// earlier in the pass), are stepped on their own between runs.
#include <functional>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "game/core/Singleton.h"

class IndependedMoveSystem : public Singleton<IndependedMoveSystem> {
    ENGINE_SCRIPT(IndependedMoveSystem)
public:
    using Action = std::function<void()>;

    struct MoveData {
        engine::Ref<engine::Node> target;
        engine::Vec3 start{0, 0, 0}, end{0, 0, 0};
        float duration = 0, elapsed = 0;
        bool isSmooth = false;
        Action actionOnEnd;
        bool removed = false;
    };
    using LocalMoveData = MoveData;

    struct RotationData {
        engine::Ref<engine::Node> target;
        engine::Quat startRotation{1, 0, 0, 0}, targetRotation{1, 0, 0, 0};
        float duration = 0, elapsed = 0;
        bool isSmooth = false;
        Action actionOnEnd;
        bool removed = false;
    };
    using LocalRotationData = RotationData;

    struct PathData {
        engine::Ref<engine::Node> target;
        int currentPointId = 0;
        std::vector<engine::Vec3> points;
        float rotationSpeed = 0, moveSpeed = 0;
        Action actionOnEnd;
        bool isRotateX = false, isRotate = false;
        bool removed = false;
    };

    struct RepeativeMoveData {
        engine::Ref<engine::Node> target;
        engine::Vec2 randomTimeRepeat{0, 0};  // min, max seconds from one start to the next
        float duration = 0, elapsed = 0, rolledRepeat = 0, rotationSpeed = 0;
        bool isSmooth = false, isAlsoRotate = false;
        float fullPathLength = 0;
        std::vector<engine::Vec3> path;
        Action actionOnEnd;
        bool removed = false;
        std::vector<float> segmentLengths;  // of path, taken at registration
    };

    // Easing of smooth moves, local moves and rotations and repeating walks; gives 1 at 1.
    engine::AnimationCurve smoothCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    // Easing of smooth world rotations.
    engine::AnimationCurve rotationSmoothCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);

    std::vector<MoveData> moveRequests;
    std::vector<RotationData> rotationRequests;
    std::vector<PathData> pathRequests;
    std::vector<RepeativeMoveData> repeativeMoveData;
    std::vector<LocalMoveData> localMoveRequests;
    std::vector<LocalRotationData> localRotationRequests;

    // Off: every request is stepped on its own (the plain order that runs reproduce; tests).
    bool inRuns = true;

    // Empties the six lists.
    void Initialize();

    void Move(engine::Node* target, engine::Vec3 position, float duration, bool isSmooth, Action actionOnEnd = {});
    void MoveWithSpeed(engine::Node* target, engine::Vec3 position, float speed, bool isSmooth, Action actionOnEnd = {});
    void Rotate(engine::Node* target, engine::Quat targetRotation, float duration, bool isSmooth, Action actionOnEnd = {});
    void MoveLocal(engine::Node* target, engine::Vec3 position, float duration, bool isSmooth, Action actionOnEnd = {});
    void LocalRotate(engine::Node* target, engine::Quat targetRotation, float duration, bool isSmooth, Action actionOnEnd = {});
    void GoPath(engine::Node* target, const std::vector<engine::Ref<engine::Node>>& path, float moveSpeed, float rotationSpeed,
                bool isRotateX, bool isRotate, Action actionOnEnd = {});
    void DoRepeativeMove(engine::Node* target, const std::vector<engine::Vec3>& path, float duration, engine::Vec2 randomTimeRepeat,
                         bool isSmooth, bool isAlsoRotate, float rotationSpeed, Action actionOnEnd = {});
    // Makes `tr` a child of `target` at local zero with identity local rotation.
    static void Attach(engine::Node* tr, engine::Node* target);

    // Number of live requests of all kinds (tools and benchmarks).
    size_t RequestCount() const;

    void OnUpdate() override;

    static void Describe(engine::TypeBuilder<IndependedMoveSystem>& t);

private:
    void AdvanceMoves(std::vector<MoveData>& list, bool local, float dt);
    void AdvanceRotations(std::vector<RotationData>& list, bool local, const engine::AnimationCurve& curve, float dt);
    void AdvancePaths(float dt);
    void AdvanceRepeats(float dt);
    static void Place(RepeativeMoveData& r);
    template <typename R, typename Runnable, typename Alone, typename RunFn>
    void AdvanceInRuns(std::vector<R>& list, Runnable&& runnable, Alone&& alone, RunFn&& run);

    // The run being worked out, one entry per request (kept to allocate once).
    struct Run {
        std::vector<size_t> index;
        std::vector<engine::Node*> target;
        std::vector<float> t;
        std::vector<engine::Vec3> position, direction;
        std::vector<engine::Quat> from, rotation;
        std::vector<uint8_t> flags;
        void Clear();
        void Add(size_t i, engine::Node* n);
        void Fit();  // the per-entry arrays as long as the index list
        size_t size() const { return index.size(); }
    };
    Run run_;
    static void Turn(Run& run, size_t count);
    static engine::Vec3 PointAtDistance(const std::vector<engine::Vec3>& path, const std::vector<float>& lengths, float s);
};
