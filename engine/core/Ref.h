/*
 * Pairs a typed pointer with the object's shared handle, which outlives the object. Liveness is
 * judged by the handle alone, and accessors return the pointer only after that check, so a Ref
 * never keeps its object alive.
 */
#pragma once
// Weak, destruction-aware reference. Tests false once its object is destroyed;
// dereferencing it then throws MissingReference instead of touching freed memory.
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Object.h"

namespace engine {

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) {
        // Converting a destroyed Ref yields an unassigned one, so assigned() turns false in the
        // copy.
        if (U* u = o.get()) Reset(static_cast<T*>(u));
    }

    void Reset(T* p = nullptr) {
        if (!p) {
            handle_.reset();
            ptr_ = nullptr;
            return;
        }
        handle_ = static_cast<const Object*>(p)->handle();
        ptr_ = p;
    }

    bool alive() const { return handle_ && handle_->object != nullptr; }
    explicit operator bool() const { return alive(); }
    T* get() const { return alive() ? ptr_ : nullptr; }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }

    // Whether this Ref once pointed at something (alive or not).
    bool assigned() const { return handle_ != nullptr; }

    // Two Refs to different destroyed objects compare equal, as both get() calls return null.
    template <typename U>
    bool operator==(const Ref<U>& o) const {
        return get() == o.get();
    }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return !alive(); }

private:
    T& Checked() const {
        if (!alive())
            throw MissingReference(std::string("The object of type '") + TypeLabel() + "' has been destroyed or was never assigned");
        return *ptr_;
    }
    static const char* TypeLabel() { return typeid(T).name(); }

    std::shared_ptr<ObjectHandle> handle_;
    // Dangles once the object is destroyed, so read it only through get() or Checked().
    T* ptr_ = nullptr;
};

template <typename T>
Ref<T> MakeRef(T* p) {
    return Ref<T>(p);
}

}  // namespace engine
