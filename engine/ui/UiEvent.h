#pragma once
// A widget's callback list in two parts: calls bound in content (persistent: a target script
// and one of its registered operations) and listeners added by code at run time.
// RemoveAllListeners removes only the run-time ones; Invoke runs persistent calls first.
//
// Content form of a field of this type:
//   [ {"node": "Root/Managers", "script": "GameManager", "op": "OnClick_TapToStart", "arg": null} ]
// "node" is a path from the file's root, "arg" is optional and must fit the operation.
// An operation that takes an argument and has none bound receives the event's own argument
// (a slider's value, a toggle's state) when the event carries one of that kind.
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/content/FieldTraits.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"

namespace engine {

// One call bound in content.
struct PersistentCall {
    Ref<Script> target;
    std::string op;
    OpArg arg;                  // the bound argument; monostate when none is bound
    bool passEventArg = false;  // the operation receives the event's argument instead
    const OpDesc* desc = nullptr;

    // Runs the operation; a destroyed target is skipped. Logs what the operation throws.
    void Invoke(const OpArg& eventArg) const;
};

namespace detail {
// The argument kind an event passes on to a persistent call, when it has exactly one.
template <typename... Args>
constexpr OpArgKind EventArgKind() {
    if constexpr (sizeof...(Args) != 1) {
        return OpArgKind::None;
    } else {
        using A = std::decay_t<std::tuple_element_t<0, std::tuple<Args...>>>;
        if constexpr (std::is_same_v<A, bool>) return OpArgKind::Bool;
        else if constexpr (std::is_same_v<A, int>) return OpArgKind::Int;
        else if constexpr (std::is_same_v<A, float>) return OpArgKind::Float;
        else if constexpr (std::is_same_v<A, std::string>) return OpArgKind::String;
        else if constexpr (std::is_same_v<A, Vec3>) return OpArgKind::Vec3;
        else return OpArgKind::None;
    }
}
template <typename... Args>
OpArg ToOpArg(const Args&... args) {
    if constexpr (EventArgKind<Args...>() == OpArgKind::None) {
        return std::monostate{};
    } else {
        return OpArg(args...);
    }
}
// Builds and checks a persistent call from its content entry; throws ContentFieldError.
PersistentCall LoadPersistentCall(const Json& j, LoadContext& ctx, OpArgKind eventArg);
Json SavePersistentCall(const PersistentCall& c, SaveContext& ctx);
void LogListenerError(const char* what);
}  // namespace detail

template <typename... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = uint64_t;

    // Run-time listeners; the id removes one again.
    ListenerId AddListener(Listener fn) {
        runtime_.push_back({++nextId_, std::move(fn)});
        return nextId_;
    }
    void RemoveListener(ListenerId id) {
        for (auto it = runtime_.begin(); it != runtime_.end(); ++it)
            if (it->id == id) {
                runtime_.erase(it);
                return;
            }
    }
    // Removes every listener added by code; calls bound in content stay.
    void RemoveAllListeners() { runtime_.clear(); }

    // Binds an operation of a script by name, as content does; false when the type has no such operation.
    bool AddPersistentListener(Script& target, const std::string& op, OpArg arg = std::monostate{}) {
        const OpDesc* d = target.Type().FindOp(op);
        if (!d) return false;
        PersistentCall c;
        c.target = Ref<Script>(&target);
        c.op = op;
        c.desc = d;
        c.passEventArg =
            d->arg != OpArgKind::None && std::holds_alternative<std::monostate>(arg) && d->arg == detail::EventArgKind<Args...>();
        c.arg = std::move(arg);
        persistent.push_back(std::move(c));
        return true;
    }

    int GetPersistentEventCount() const { return static_cast<int>(persistent.size()); }
    int runtimeListenerCount() const { return static_cast<int>(runtime_.size()); }

    // Persistent calls, then run-time listeners, each in the order added. Listeners added or
    // removed while the event runs take effect from the next Invoke. One listener throwing is
    // logged and the others still run.
    void Invoke(Args... args) {
        if (!persistent.empty()) {
            OpArg eventArg = detail::ToOpArg<Args...>(args...);
            auto calls = persistent;
            for (const PersistentCall& c : calls) c.Invoke(eventArg);
        }
        if (runtime_.empty()) return;
        auto listeners = runtime_;
        for (auto& l : listeners) {
            try {
                l.fn(args...);
            } catch (const std::exception& e) { detail::LogListenerError(e.what()); } catch (...) {
                detail::LogListenerError("unknown error");
            }
        }
    }

    std::vector<PersistentCall> persistent;

private:
    struct Entry {
        ListenerId id;
        Listener fn;
    };
    std::vector<Entry> runtime_;
    ListenerId nextId_ = 0;
};

// Content loads, saves and copies only the persistent part; run-time listeners belong to the
// object that added them and are never copied by Instantiate.
template <typename... Args>
struct FieldTraits<UiEvent<Args...>> {
    static constexpr FieldKind kind = FieldKind::Event;
    static const char* Name() { return "UiEvent"; }
    static void Load(UiEvent<Args...>& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            v.persistent.clear();
            return;
        }
        detail::Expect(j, j.is_array(), "an array of bound calls");
        std::vector<PersistentCall> calls;
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                calls.push_back(detail::LoadPersistentCall(j[i], ctx, detail::EventArgKind<Args...>()));
            } catch (const ContentFieldError& e) { throw ContentFieldError("[" + std::to_string(i) + "]: " + e.what()); }
        }
        v.persistent = std::move(calls);
    }
    static Json Save(const UiEvent<Args...>& v, SaveContext& ctx) {
        Json a = Json::array();
        for (auto& c : v.persistent) a.push_back(detail::SavePersistentCall(c, ctx));
        return a;
    }
    static void Copy(UiEvent<Args...>& d, const UiEvent<Args...>& s, const CloneMap& m) {
        d.persistent = s.persistent;
        for (auto& c : d.persistent) c.target = Remap(c.target, m);
    }
};

}  // namespace engine
