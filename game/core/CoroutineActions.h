#pragma once
// The game's one scheduler for deferred and repeated work. Every routine is owned by the
// scheduler's node, so destroying or deactivating the asking node does not stop it.
//
// Timing (callers rely on it):
//  - ExecuteAction: the action runs in the first frame after `delay` (never inside the call).
//  - DoActionUntilConditionIsTrue: repeats while the condition holds (despite the name); the
//    first evaluation and action run inside the call, then at most once per frame, at the end
//    of the frame; endAction runs when the condition is found false (not after Stop).
//  - The id-keyed form refuses a second start under one id in the same frame (no handle); a
//    start in a later frame stops and replaces the earlier routine.
//  - WaitForConditionAndDoAction: inside the call when the condition already holds, else at the
//    end of the first frame in which it does; exactly once.
//  - ChangeFloat: from (inside the call when isInstaSet), then after delayBefore one value per
//    frame starting with exactly `from`, percent below 1, and finally exactly `to`.
//  - OnValueChangeEndless: evaluates once inside the call, then once per frame until Stop.
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "engine/core/TypeInfo.h"
#include "engine/routines/Routine.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"

struct CoroutineControll {
    int id = 0;
    engine::RoutineHandle coroutine;  // empty until the start call has returned
    int frame = 0;                    // frame number of the start
};

class CoroutineActions : public Singleton<CoroutineActions, SingletonDuplicate::Keep, SingletonInit::EveryCreate> {
    ENGINE_SCRIPT(CoroutineActions)
    DLOG_SWITCH(CoroutineActions)
public:
    using Action = std::function<void()>;
    using Condition = std::function<bool()>;

    // One entry per id of the id-keyed form; entries outlive their routines.
    static inline std::unordered_map<int, CoroutineControll> coroutineDict;

    static engine::RoutineHandle ExecuteAction(float delay, Action action);
    static engine::RoutineHandle DoActionUntilConditionIsTrue(Condition condition, Action action);
    static engine::RoutineHandle DoActionUntilConditionIsTrue(Condition condition, Action action, Action endAction);
    // Empty handle when refused (a start under the same id in this frame keeps running).
    static engine::RoutineHandle DoActionUntilConditionIsTrue(int coroutineId, Condition condition, Action action);
    static engine::RoutineHandle WaitForConditionAndDoAction(Condition condition, Action action);
    static engine::RoutineHandle ChangeFloat(std::function<void(float)> action, float from, float to, float delayBefore, float time,
                                             bool isInstaSet);
    static engine::RoutineHandle OnValueChangeEndless(Condition condition, Action action);
    // The routine never resumes; an empty or ended handle does nothing.
    static void Stop(const engine::RoutineHandle& coroutine);

    void Initialize();
    void Link() {}

    static void Describe(engine::TypeBuilder<CoroutineActions>&) {}

private:
    static bool StopCoroutineById(int id);
    static void AddCoroutineWithId(int id, const CoroutineControll& record);
    static CoroutineActions* Scheduler();

    static engine::Routine ExecuteActionCoroutine(float delay, Action action);
    static engine::Routine DoActionUntilConditionIsTrueCoroutine(Condition condition, Action action, Action endAction);
    static engine::Routine DoActionUntilConditionIsTrueByIdCoroutine(int id, int startFrame, Condition condition, Action action);
    static engine::Routine WaitForConditionAndDoActionCoroutine(Condition condition, Action action);
    static engine::Routine ChangeFloatCoroutine(std::function<void(float)> action, float from, float to, float delayBefore, float time,
                                                bool isInstaSet);
    static engine::Routine OnValueChangeEndlessCoroutine(Condition condition, Action action);
};
