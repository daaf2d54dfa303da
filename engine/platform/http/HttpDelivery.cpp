// The part of the HTTP client both builds share: how an answer that has arrived reaches its
// call and its callback. Each build's HttpClient file only gathers the answers (from the curl
// worker on the desktop, from the browser's fetch in the page) and hands them over here.
#include "engine/core/Engine.h"
#include "engine/platform/http/HttpClient.h"

namespace engine {

std::shared_ptr<HttpCall> HttpClient::Send(HttpRequest request, Script& owner, std::function<void(const HttpResponse&)> onComplete) {
    auto call = Send(std::move(request), std::move(onComplete));
    call->owner = Ref<Script>(&owner);
    call->hasOwner = true;
    return call;
}

void HttpCall::Cancel() {
    if (cancelled_ || done()) return;
    cancelled_ = true;
    onComplete = nullptr;
    if (cancel_) cancel_(id_);
}

void HttpClient::Hand(Answers& done) {
    for (auto& [id, response] : done) {
        auto it = calls_.find(id);
        if (it == calls_.end()) continue;
        std::shared_ptr<HttpCall> call = std::move(it->second);
        calls_.erase(it);
        if (call->cancelled_) continue;
        call->response_ = std::move(response);
        call->Complete();
        if (call->onComplete) callbacks_.push_back(std::move(call));
    }
}

void HttpClient::RunPhase(Phase p) {
    if (p == Phase::FrameBegin) {
        Deliver();
    } else if (p == Phase::Routines && !callbacks_.empty()) {
        auto list = std::move(callbacks_);
        callbacks_.clear();
        for (auto& call : list) {
            if (call->cancelled_ || (call->hasOwner && !call->owner)) continue;
            auto fn = std::move(call->onComplete);
            call->onComplete = nullptr;
            Script* s = call->hasOwner ? call->owner.get() : nullptr;
            Engine::Current().Guard(s, "an HTTP callback", [&] { fn(call->response_); });
        }
    }
}

}  // namespace engine
