#pragma once
// Runs routines at their points of the frame: next-frame and timed waits in the routine
// step, end-of-frame waits in the end-of-frame step. Sleeping routines cost nothing per
// frame: timed waits sit in a heap ordered by due time.
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

#include "engine/core/System.h"
#include "engine/routines/Routine.h"

namespace engine {

struct RoutineState {
    Routine::Handle top{};
    std::coroutine_handle<> current{};
    Ref<Script> owner;
    Script* ownerKey = nullptr;
    bool running = false;
    bool stopped = false;
    bool ended = false;
    uint64_t waitFrame = 0;
    size_t ownerIndex = 0;  // place in the owner's list, for O(1) removal
};

class RoutineScheduler : public System {
public:
    explicit RoutineScheduler(Engine& e);
    ~RoutineScheduler() override;
    static RoutineScheduler& Current();

    RoutineHandle Start(Script& owner, Routine r);
    void Stop(const std::shared_ptr<RoutineState>& s);
    void StopAll(Script* owner);

    void WaitNextFrame(std::shared_ptr<RoutineState> s);
    void WaitEndOfFrame(std::shared_ptr<RoutineState> s);
    void WaitTimed(std::shared_ptr<RoutineState> s, float seconds);
    void AsyncReady(std::shared_ptr<RoutineState> s);

    void RunPhase(Phase p) override;
    void OnNodeDeactivated(Node& n) override;
    void OnScriptDestroyed(Script& s) override;

    size_t sleepingCount() const { return timed_.size(); }
    size_t liveCount() const;

private:
    void Step(const std::shared_ptr<RoutineState>& s);
    void Finish(const std::shared_ptr<RoutineState>& s);
    void Forget(RoutineState* s);

    struct Timed {
        double due;
        uint64_t seq;
        uint64_t startFrame;
        std::shared_ptr<RoutineState> state;
        bool operator>(const Timed& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    Engine& engine_;
    std::vector<std::shared_ptr<RoutineState>> nextFrame_, endOfFrame_, async_;
    std::priority_queue<Timed, std::vector<Timed>, std::greater<Timed>> timed_;
    uint64_t seq_ = 0;
    // Raw pointers are safe: a state lives until Finish, which always removes it here.
    std::unordered_map<Script*, std::vector<RoutineState*>> byOwner_;
};

}  // namespace engine
