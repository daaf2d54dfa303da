/*
 * Delayed, repeated and interpolated callbacks run as routines owned by the scheduler script in
 * the scene. Each static starter finds that scheduler, starts the matching routine and returns its
 * handle, or an empty handle when there is no scheduler. Starts under an id also leave a record in
 * coroutineDict, through which a later start replaces the earlier one. The repeating routines
 * remember the frame of their last action to act at most once per frame, and check their own
 * handle after callbacks, since a callback may stop the routine that is running it.
 */
#include "game/core/CoroutineActions.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/routines/RoutineScheduler.h"

ENGINE_REGISTER_SCRIPT(CoroutineActions)

ENGINE_ON_RESET({ CoroutineActions::coroutineDict.clear(); });

namespace {

// Signed, so that the routines can use -1 for "no action yet", which equals no real frame.
int64_t FrameNow() { return static_cast<int64_t>(engine::Time::frameCount()); }

// Hands the running routine its own handle without suspending, so that it can tell whether a
// callback it just ran stopped it (a callback may stop or restart its own routine).
struct Self {
    std::shared_ptr<engine::RoutineState> state;
    bool await_ready() const noexcept { return false; }
    // The routine's handle is available only here, which is why await_ready returns false.
    // Returning false then resumes the routine at once, so no frame is lost.
    bool await_suspend(std::coroutine_handle<engine::Routine::promise_type> h) noexcept {
        state = h.promise().state;
        return false;
    }
    engine::RoutineHandle await_resume() const noexcept { return engine::RoutineHandle(state); }
};

// The comparison is strict because a routine's own record carries its start frame. For a routine
// started in frame 100, a record of frame 100 is its own, while one of frame 140 means it was
// replaced. No record counts as not replaced.
bool HasNewerEntry(int id, int startFrame) {
    auto it = CoroutineActions::coroutineDict.find(id);
    return it != CoroutineActions::coroutineDict.end() && it->second.frame > startFrame;
}

}  // namespace

void CoroutineActions::Initialize() {
    DLOG_ENABLED();
    SetEnabled(true);
}

// Callers must test for null and return an empty handle, in which case none of their callbacks
// run.
CoroutineActions* CoroutineActions::Scheduler() {
    CoroutineActions* s = Instance();
    // The scenes always hold a scheduler; without one the request is dropped, not crashed on.
    if (!s) engine::Log::Warning("CoroutineActions: no scheduler in the scene; the timed action is dropped");
    return s;
}

// ---------------------------------------------------------------- start operations

engine::RoutineHandle CoroutineActions::ExecuteAction(float delay, Action action) {
    CoroutineActions* s = Scheduler();
    if (!s) return {};
    return engine::StartRoutine(*s, ExecuteActionCoroutine(delay, std::move(action)));
}

engine::RoutineHandle CoroutineActions::DoActionUntilConditionIsTrue(Condition condition, Action action) {
    // The null end action becomes an empty function, which the routine skips.
    return DoActionUntilConditionIsTrue(std::move(condition), std::move(action), nullptr);
}

engine::RoutineHandle CoroutineActions::DoActionUntilConditionIsTrue(Condition condition, Action action, Action endAction) {
    DLOG("DoActionUntilConditionIsTrue");
    CoroutineActions* s = Scheduler();
    if (!s) return {};
    return engine::StartRoutine(*s, DoActionUntilConditionIsTrueCoroutine(std::move(condition), std::move(action), std::move(endAction)));
}

engine::RoutineHandle CoroutineActions::DoActionUntilConditionIsTrue(int coroutineId, Condition condition, Action action) {
    DLOG("DoActionUntilConditionIsTrue id: {0}", coroutineId);
    CoroutineActions* s = Scheduler();
    if (!s) return {};
    // Only one start per id is accepted in a frame. A second one gets an empty handle and its
    // callbacks are dropped, while the first keeps running.
    if (!StopCoroutineById(coroutineId)) return {};
    CoroutineControll record;
    record.id = coroutineId;
    // The record and the routine get the same frame number, so the routine does not take its own
    // record for a newer one.
    record.frame = static_cast<int>(FrameNow());
    record.coroutine = engine::StartRoutine(
        *s, DoActionUntilConditionIsTrueByIdCoroutine(coroutineId, record.frame, std::move(condition), std::move(action)));
    // The record stays after the routine ends by its condition; a later start or stop under the id
    // removes it.
    AddCoroutineWithId(coroutineId, record);
    return record.coroutine;
}

engine::RoutineHandle CoroutineActions::WaitForConditionAndDoAction(Condition condition, Action action) {
    DLOG("WaitForConditionAndDoAction");
    CoroutineActions* s = Scheduler();
    if (!s) return {};
    return engine::StartRoutine(*s, WaitForConditionAndDoActionCoroutine(std::move(condition), std::move(action)));
}

engine::RoutineHandle CoroutineActions::ChangeFloat(std::function<void(float)> action, float from, float to, float delayBefore, float time,
                                                    bool isInstaSet) {
    DLOG("ChangeFloat");
    CoroutineActions* s = Scheduler();
    if (!s) return {};
    return engine::StartRoutine(*s, ChangeFloatCoroutine(std::move(action), from, to, delayBefore, time, isInstaSet));
}

engine::RoutineHandle CoroutineActions::OnValueChangeEndless(Condition condition, Action action) {
    DLOG("OnValueChangeEndless");
    CoroutineActions* s = Scheduler();
    if (!s) return {};
    return engine::StartRoutine(*s, OnValueChangeEndlessCoroutine(std::move(condition), std::move(action)));
}

void CoroutineActions::Stop(const engine::RoutineHandle& coroutine) {
    DLOG("Stop");
    if (coroutine && Instance()) engine::StopRoutine(coroutine);
}

// ---------------------------------------------------------------- id map

bool CoroutineActions::StopCoroutineById(int id) {
    auto it = coroutineDict.find(id);
    if (it == coroutineDict.end()) return true;
    if (it->second.frame == FrameNow()) return false;
    // The handle is copied first because erasing destroys the record that holds it.
    engine::RoutineHandle old = it->second.coroutine;
    coroutineDict.erase(it);
    if (old) Stop(old);
    return true;
}

void CoroutineActions::AddCoroutineWithId(int id, const CoroutineControll& record) { coroutineDict[id] = record; }

// ---------------------------------------------------------------- routines

engine::Routine CoroutineActions::ExecuteActionCoroutine(float delay, Action action) {
    DLOG("ExecuteAction delay {0}", delay);
    co_await engine::WaitSeconds(delay);
    DLOG("ExecuteAction action");
    if (action) action();
}

// The action repeats as long as the condition returns true, and the first false ends the routine.
// The end action runs on that exit only, not when the routine is stopped from outside. Condition
// and action must be callable, as only the end action is tested for being empty.
engine::Routine CoroutineActions::DoActionUntilConditionIsTrueCoroutine(Condition condition, Action action, Action endAction) {
    engine::RoutineHandle self = co_await Self{};
    DLOG("DoActionUntilConditionIsTrueCoroutine");
    int64_t frame = -1;
    for (;;) {
        if (!condition()) {
            if (endAction) endAction();
            co_return;
        }
        // The condition itself may have stopped this routine; without this check the action would
        // still run once more.
        if (!self.running()) co_return;
        while (FrameNow() == frame) co_await engine::EndOfFrame{};
        // If the wait above suspended, the action now runs on the condition as tested before that
        // wait.
        frame = FrameNow();
        action();
        if (!self.running()) co_return;
        co_await engine::EndOfFrame{};
    }
}

// Same loop as above without an end action, but a newer record under the id also ends it. That is
// checked both after the wait, during which a restart may have happened, and after the action,
// which may cause one.
engine::Routine CoroutineActions::DoActionUntilConditionIsTrueByIdCoroutine(int id, int startFrame, Condition condition, Action action) {
    engine::RoutineHandle self = co_await Self{};
    DLOG("DoActionUntilConditionIsTrueCoroutine");
    int64_t frame = -1;
    for (;;) {
        if (!condition()) co_return;
        if (!self.running()) co_return;
        while (FrameNow() == frame) co_await engine::EndOfFrame{};
        frame = FrameNow();
        // A start under the same id in a later frame ends this one even if its Stop missed.
        if (HasNewerEntry(id, startFrame)) co_return;
        action();
        if (!self.running() || HasNewerEntry(id, startFrame)) co_return;
        co_await engine::EndOfFrame{};
    }
}

// The condition is first tested before any wait, so the action can run in the routine's first
// step. It runs once, and nothing after it needs a check for having been stopped.
engine::Routine CoroutineActions::WaitForConditionAndDoActionCoroutine(Condition condition, Action action) {
    DLOG("WaitForConditionAndDoActionCoroutine");
    for (;;) {
        if (condition()) {
            action();
            co_return;
        }
        co_await engine::EndOfFrame{};
    }
}

// From 0 to 10 over 1 second with frames of 0.25 s, the action gets 0, 2.5, 5 and 7.5 from the
// loop, then 10 from the last line.
engine::Routine CoroutineActions::ChangeFloatCoroutine(std::function<void(float)> action, float from, float to, float delayBefore,
                                                       float time, bool isInstaSet) {
    engine::RoutineHandle self = co_await Self{};
    // Applies the start value before the delay, so the old value does not show meanwhile. The loop
    // passes the same value again after the delay.
    if (isInstaSet) {
        action(from);
        if (!self.running()) co_return;
    }
    co_await engine::WaitSeconds(delayBefore);
    float timer = 0;
    float percent = 0;
    int64_t frame = -1;
    // With a time of zero or less the loop is skipped, which also avoids the division by time, and
    // only the end value is set after the delay.
    while (timer < time) {
        while (FrameNow() == frame) co_await engine::EndOfFrame{};
        frame = FrameNow();
        // The first value is exactly `from`, even when to - from is not finite.
        action(percent == 0 ? from : from + percent * (to - from));
        if (!self.running()) co_return;
        timer += engine::Time::deltaTime();
        // A long frame may push this past 1, but the loop then ends before using it, so no value
        // overshoots the target.
        percent = timer / time;
        co_await engine::EndOfFrame{};
    }
    // Sets the target exactly, whatever rounding or frame lengths the loop had.
    action(to);
}

// Has no end of its own: it tests the condition once per frame until it is stopped, by a callback
// or through its handle.
engine::Routine CoroutineActions::OnValueChangeEndlessCoroutine(Condition condition, Action action) {
    engine::RoutineHandle self = co_await Self{};
    DLOG("OnValueChangeEndlessCoroutine");
    int64_t frame = -1;
    for (;;) {
        while (FrameNow() == frame) co_await engine::EndOfFrame{};
        frame = FrameNow();
        if (condition()) action();
        // Covers both calls above, since the condition may stop the routine as well as the action.
        if (!self.running()) co_return;
        co_await engine::EndOfFrame{};
    }
}
