/*
 * Drives coroutines from start to destruction on behalf of an owner script. Starting one takes
 * over its frame, lists its state under the owner and runs it up to its first wait; each wait then
 * parks the shared state in a queue, the timed heap or an operation's waiter list. The frame
 * phases take states back out and resume whichever coroutine is innermost at that point. A stop
 * only marks a state while its code is executing, and its frame is destroyed once control is back
 * in the scheduler. Queues may still hold ended states, which are passed over when reached.
 */
#include "engine/routines/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
// Set by the constructor and cleared by the destructor. While it is null, stopping does nothing
// but starting or beginning a frame or timed wait throws.
RoutineScheduler* g_scheduler = nullptr;
}

ENGINE_SYSTEM(RoutineScheduler, 0);

// ---------------------------------------------------------------- Routine

Routine Routine::promise_type::get_return_object() { return Routine(Handle::from_promise(*this)); }

// Rethrows the active exception to read its message. Setting stopped also keeps the final awaiter
// from resuming an outer routine, so a throw in a nested routine ends the whole chain.
void Routine::promise_type::unhandled_exception() {
    const Script* owner = state ? state->owner.get() : nullptr;
    try {
        throw;
    } catch (const std::exception& e) { Engine::ReportError(owner, "a routine", e.what()); } catch (...) {
        Engine::ReportError(owner, "a routine", "unknown error");
    }
    if (state) state->stopped = true;  // a routine that throws ends
}

// When a nested routine ends, control passes straight to its caller, which becomes current again.
// An outermost or stopped routine yields the no-op handle instead, so control returns to Step,
// which does the cleanup.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation && p.state && !p.state->stopped) {
        p.state->current = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

// The nested routine shares its caller's state, so one stop covers the whole chain. Returning the
// handle starts the child at once, without going through the scheduler.
std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> caller) {
    auto& child = h_.promise();
    child.state = caller.promise().state;
    child.continuation = caller;
    if (child.state) child.state->current = h_;
    return h_;
}

bool RoutineHandle::running() const { return state_ && !state_->ended && !state_->stopped; }

RoutineHandle StartRoutine(Script& owner, Routine routine) { return RoutineScheduler::Current().Start(owner, std::move(routine)); }
void StopRoutine(const RoutineHandle& h) {
    if (h.state() && g_scheduler) g_scheduler->Stop(h.state());
}
void StopAllRoutines(Script& owner) {
    if (g_scheduler) g_scheduler->StopAll(&owner);
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& st = h.promise().state;
    // This may be a nested routine, so the innermost handle is recorded; resuming the outermost
    // one would wake a caller that is still waiting for its child.
    st->current = h;
    RoutineScheduler::Current().WaitNextFrame(st);
}
void EndOfFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& st = h.promise().state;
    st->current = h;
    RoutineScheduler::Current().WaitEndOfFrame(st);
}
void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& st = h.promise().state;
    st->current = h;
    RoutineScheduler::Current().WaitTimed(st, seconds);
}
void WaitFor::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& st = h.promise().state;
    st->current = h;
    op->waiters_.push_back(st);
}
void AsyncOperation::Complete() {
    if (done_) return;
    done_ = true;
    // Waiters are only queued here and resume in the routine step, not inside Complete. A second
    // call returns early.
    auto waiters = std::move(waiters_);
    waiters_.clear();
    if (!g_scheduler) return;
    for (auto& w : waiters) g_scheduler->AsyncReady(w);
}

// ---------------------------------------------------------------- scheduler

RoutineScheduler::RoutineScheduler(Engine& e) : engine_(e) { g_scheduler = this; }

RoutineScheduler::~RoutineScheduler() {
    // Finish edits byOwner_, so the states are gathered first, and the shared pointers keep them
    // alive meanwhile.
    std::vector<std::shared_ptr<RoutineState>> all;
    for (auto& [k, list] : byOwner_)
        for (RoutineState* st : list) all.push_back(st->top.promise().state);
    for (auto& s : all) {
        s->stopped = true;
        if (!s->running) Finish(s);
    }
    if (g_scheduler == this) g_scheduler = nullptr;
}

RoutineScheduler& RoutineScheduler::Current() {
    if (!g_scheduler) throw std::logic_error("no routine scheduler: no engine is running");
    return *g_scheduler;
}

size_t RoutineScheduler::liveCount() const {
    size_t n = 0;
    for (auto& [k, list] : byOwner_) n += list.size();
    return n;
}

RoutineHandle RoutineScheduler::Start(Script& owner, Routine r) {
    // From here the scheduler owns the frame, and Finish must destroy it.
    Routine::Handle h = r.release();
    if (!h) return {};
    auto st = std::make_shared<RoutineState>();
    st->top = h;
    st->current = h;
    st->owner = Ref<Script>(&owner);
    st->ownerKey = &owner;
    // The promise and the state now refer to each other; destroying the frame in Finish breaks
    // that cycle.
    h.promise().state = st;
    if (!owner.node().activeInHierarchy()) {
        // An inactive owner cannot run routines.
        Log::Warning("Routine could not be started because the node '" + owner.node().Path() + "' is inactive");
        st->stopped = true;
        Finish(st);
        return RoutineHandle(st);
    }
    auto& list = byOwner_[&owner];
    st->ownerIndex = list.size();
    list.push_back(st.get());
    Step(st);  // the first step runs inside the call
    return RoutineHandle(st);
}

void RoutineScheduler::Step(const std::shared_ptr<RoutineState>& s) {
    if (s->ended || s->stopped) {
        Finish(s);
        return;
    }
    if (!s->owner) {
        s->stopped = true;
        Finish(s);
        return;
    }
    s->running = true;
    s->current.resume();
    s->running = false;
    // The stopped flag may have been set by the routine's own code during resume, when destroying
    // its frame was not possible.
    if (s->stopped || s->top.done()) Finish(s);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& s) {
    if (s->ended) return;
    // Marked before the frame is destroyed, because destructors of its locals may call back into
    // Stop. Nested routines awaited in that frame are destroyed with it.
    s->ended = true;
    s->stopped = true;
    if (s->top) {
        auto h = s->top;
        s->top = nullptr;
        h.destroy();
    }
    Forget(s.get());
}

void RoutineScheduler::Forget(RoutineState* s) {
    auto it = byOwner_.find(s->ownerKey);
    if (it == byOwner_.end()) return;
    auto& list = it->second;
    size_t i = s->ownerIndex;
    // Also covers a state that was never listed, such as one refused for an inactive owner, whose
    // index is still 0.
    if (i >= list.size() || list[i] != s) return;
    // Swap with the last entry: removing A from [A, B, C] gives [C, B], and C's index becomes 0.
    // The list therefore does not keep start order.
    list[i] = list.back();
    list[i]->ownerIndex = i;
    list.pop_back();
    if (list.empty()) byOwner_.erase(it);
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& s) {
    if (!s || s->ended) return;
    s->stopped = true;
    if (!s->running) Finish(s);  // a routine stopping itself is finished when it next suspends
}

void RoutineScheduler::StopAll(Script* owner) {
    auto it = byOwner_.find(owner);
    if (it == byOwner_.end()) return;
    // Stop can shrink this list or erase its map entry, so the loop runs over a copy.
    std::vector<std::shared_ptr<RoutineState>> list;
    for (RoutineState* st : it->second) list.push_back(st->top.promise().state);
    for (auto& s : list) Stop(s);
}

void RoutineScheduler::WaitNextFrame(std::shared_ptr<RoutineState> s) {
    s->waitFrame = engine_.time().frameCount;
    nextFrame_.push_back(std::move(s));
}
void RoutineScheduler::WaitEndOfFrame(std::shared_ptr<RoutineState> s) {
    s->waitFrame = engine_.time().frameCount;
    endOfFrame_.push_back(std::move(s));
}
void RoutineScheduler::WaitTimed(std::shared_ptr<RoutineState> s, float seconds) {
    const auto& t = engine_.time();
    s->waitFrame = t.frameCount;
    // A wait of 0.5 begun at time 10.0 is due at 10.5. The rising seq makes waits with equal due
    // times resume in the order they began.
    timed_.push({t.time + static_cast<double>(seconds), seq_++, t.frameCount, std::move(s)});
}
void RoutineScheduler::AsyncReady(std::shared_ptr<RoutineState> s) { async_.push_back(std::move(s)); }

void RoutineScheduler::RunPhase(Phase p) {
    if (p == Phase::Routines) {
        // The queue is emptied first because a stepped routine may wait again and push onto it.
        auto next = std::move(nextFrame_);
        nextFrame_.clear();
        const uint64_t frame = engine_.time().frameCount;
        for (auto& s : next) {
            // A wait begun earlier in this frame (say in OnUpdate) resumes in the next one.
            if (s->waitFrame >= frame) nextFrame_.push_back(std::move(s));
            else Step(s);
        }
        auto ready = std::move(async_);
        async_.clear();
        for (auto& s : ready) Step(s);
        const auto& t = engine_.time();
        std::vector<Timed> carry;
        // Small slack so that n frames of dt reach n * dt despite rounding.
        while (!timed_.empty() && timed_.top().due <= t.time + 1e-7) {
            Timed item = timed_.top();
            timed_.pop();
            // Stopping a routine leaves its heap entry behind, and it is dropped here once due.
            if (item.state->ended) continue;
            // WaitSeconds(0) begun in frame 7 is already due but is set aside until frame 8.
            // Pushing it back inside the loop would pop it again forever.
            if (item.startFrame >= t.frameCount) {
                carry.push_back(std::move(item));  // never resumes in the frame its wait began
                continue;
            }
            Step(item.state);
        }
        for (auto& c : carry) timed_.push(std::move(c));
    } else if (p == Phase::EndOfFrame) {
        // A routine that waits for the end of frame again lands in the fresh list and resumes at
        // the next such phase.
        auto list = std::move(endOfFrame_);
        endOfFrame_.clear();
        for (auto& s : list) Step(s);
    }
}

void RoutineScheduler::OnNodeDeactivated(Node& n) {
    for (auto& s : n.scripts()) StopAll(s.get());
}

void RoutineScheduler::OnScriptDestroyed(Script& s) { StopAll(&s); }

}  // namespace engine
