#pragma once
// Routines: C++20 coroutines started on an owner script and resumed by the frame loop.
//
//   engine::Routine Blink(Lamp* self) {
//       for (;;) { self->Toggle(); co_await engine::WaitSeconds(0.5f); }
//   }
//   RoutineHandle h = engine::StartRoutine(*this, Blink(this));
//
// The first step runs inside StartRoutine. A routine ends with its owner's destruction or
// when the owner's node becomes inactive; disabling the owner script does not stop it.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

#include "engine/core/Ref.h"
#include "engine/core/Script.h"

namespace engine {

struct RoutineState;

class Routine {
public:
    struct promise_type {
        std::shared_ptr<RoutineState> state;
        std::coroutine_handle<promise_type> continuation{};
        Routine get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    // Runs a nested routine: the caller continues when it ends.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> caller);
    void await_resume() const noexcept {}

    Handle release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

private:
    Handle h_{};
};

// A started routine. Empty handles are allowed everywhere and do nothing.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool running() const;
    explicit operator bool() const { return state_ != nullptr; }
    const std::shared_ptr<RoutineState>& state() const { return state_; }
    bool operator==(const RoutineHandle& o) const { return state_ == o.state_; }

private:
    std::shared_ptr<RoutineState> state_;
};

RoutineHandle StartRoutine(Script& owner, Routine routine);
// Ends a routine at once: it never resumes and none of its remaining steps run.
void StopRoutine(const RoutineHandle& h);
// Every routine the script owns.
void StopAllRoutines(Script& owner);

// ---- waits ----
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
// Resumes in the first later frame in which at least `seconds` of game time have passed;
// never in the frame the wait began, also for seconds <= 0.
struct WaitSeconds {
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

// An operation completed elsewhere (an HTTP request); waiting routines resume in the
// routine step of the first frame after Complete() was called. Main thread only.
class AsyncOperation {
public:
    void Complete();
    bool done() const { return done_; }

private:
    friend struct WaitFor;
    bool done_ = false;
    std::vector<std::shared_ptr<RoutineState>> waiters_;
};
struct WaitFor {
    std::shared_ptr<AsyncOperation> op;
    explicit WaitFor(std::shared_ptr<AsyncOperation> o) : op(std::move(o)) {}
    bool await_ready() const noexcept { return !op || op->done(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

}  // namespace engine
