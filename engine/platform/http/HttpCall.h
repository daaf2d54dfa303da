#pragma once
// One request in flight, seen from the main thread. It completes in the frame loop: a routine
// awaiting it resumes in the routine step of the first frame after the answer arrived, and
// onComplete runs in that same step, after the routines. Cancelling, or destroying the routine
// that awaits it, drops the transfer; nothing is then delivered.
//
//   engine::HttpResponse r = co_await engine::HttpClient::Request(engine::HttpRequest::Get(url));
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/platform/http/HttpResponse.h"
#include "engine/routines/Routine.h"

namespace engine {

class HttpCall : public AsyncOperation {
public:
    HttpCall(uint64_t id, std::function<void(uint64_t)> cancel) : id_(id), cancel_(std::move(cancel)) {}

    uint64_t id() const { return id_; }
    // The answer; meaningful once done().
    const HttpResponse& response() const { return response_; }
    bool cancelled() const { return cancelled_; }
    void Cancel();

    // Runs once with the answer, unless cancelled, or unless an owner was given and is gone.
    std::function<void(const HttpResponse&)> onComplete;
    Ref<Script> owner;
    bool hasOwner = false;

    // The co_await form; destroying it before the answer (its routine ended) cancels the call.
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<HttpCall> call) : call_(std::move(call)) {}
        Awaiter(Awaiter&& o) noexcept : call_(std::move(o.call_)) {}
        Awaiter(const Awaiter&) = delete;
        ~Awaiter() {
            if (call_ && !call_->done()) call_->Cancel();
        }
        bool await_ready() const noexcept { return !call_ || call_->done(); }
        void await_suspend(std::coroutine_handle<Routine::promise_type> h) { WaitFor(call_).await_suspend(h); }
        HttpResponse await_resume() const { return call_ ? call_->response() : HttpResponse{}; }
        const std::shared_ptr<HttpCall>& call() const { return call_; }

    private:
        std::shared_ptr<HttpCall> call_;
    };

private:
    friend class HttpClient;
    uint64_t id_;
    std::function<void(uint64_t)> cancel_;
    HttpResponse response_;
    bool cancelled_ = false;
};

}  // namespace engine
