/*
 * Keeps sorted lists of enabled animation scripts and steps them in the animation phase. Scripts
 * may register or leave while a list is being walked, so Registry holds additions back in a
 * pending list and turns removals into null holes, then settles both when the walk ends. RunPhase
 * passes the frame's delta time to Advance, which walks the animators before the clip players.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"

namespace engine {
namespace {
AnimationSystem* g_system = nullptr;
template <typename T>
bool ById(const T* a, const T* b) {
    return a->instanceId() < b->instanceId();
}
}  // namespace

ENGINE_SYSTEM(AnimationSystem, 300);
ENGINE_ON_RESET({ g_system = nullptr; });

AnimationSystem::AnimationSystem(Engine&) { g_system = this; }
AnimationSystem::~AnimationSystem() {
    // A newer system may have taken the pointer already; its registration must outlast this one.
    if (g_system == this) g_system = nullptr;
}
AnimationSystem* AnimationSystem::Current() { return g_system; }

template <typename T>
void AnimationSystem::Registry<T>::Add(T* s) {
    if (iterating) {
        if (std::find(pending.begin(), pending.end(), s) == pending.end()) pending.push_back(s);
        return;
    }
    // The binary search keeps instance-id order and also finds a repeated registration, which is
    // ignored.
    auto it = std::lower_bound(live.begin(), live.end(), s, ById<T>);
    if (it != live.end() && *it == s) return;
    live.insert(it, s);
}

template <typename T>
void AnimationSystem::Registry<T>::Remove(T* s) {
    pending.erase(std::remove(pending.begin(), pending.end(), s), pending.end());
    auto it = std::find(live.begin(), live.end(), s);
    if (it == live.end()) return;
    // Erasing here would shift the elements under ForEach's index and make it skip a script.
    if (iterating) {
        *it = nullptr;
        holes = true;
    } else {
        live.erase(it);
    }
}

template <typename T>
template <typename Fn>
void AnimationSystem::Registry<T>::ForEach(Fn&& fn) {
    iterating = true;
    const size_t n = live.size();
    for (size_t i = 0; i < n; ++i)
        if (T* s = live[i]) fn(*s);
    iterating = false;
    // Holes go first, because the binary search in Add dereferences the elements it compares.
    if (holes) {
        live.erase(std::remove(live.begin(), live.end(), nullptr), live.end());
        holes = false;
    }
    if (!pending.empty()) {
        // The walk is over, so Add now inserts into live at the sorted place.
        auto p = std::move(pending);
        pending.clear();
        for (T* s : p) Add(s);
    }
}

template <typename T>
size_t AnimationSystem::Registry<T>::Count() const {
    size_t n = pending.size();
    for (T* s : live) n += s != nullptr;
    return n;
}

void AnimationSystem::Add(Animator* a) { animators_.Add(a); }
void AnimationSystem::Remove(Animator* a) { animators_.Remove(a); }
void AnimationSystem::Add(Animation* a) { players_.Add(a); }
void AnimationSystem::Remove(Animation* a) { players_.Remove(a); }
size_t AnimationSystem::animatorCount() const { return animators_.Count(); }

void AnimationSystem::RunPhase(Phase p) {
    if (p != Phase::Animation) return;
    Advance(Engine::Current().time().deltaTime);
}

void AnimationSystem::Advance(float dt) {
    Engine& eng = Engine::Current();
    animators_.ForEach([&](Animator& a) { eng.Guard(&a, "Animator update", [&] { a.Update(dt); }); });
    players_.ForEach([&](Animation& a) { eng.Guard(&a, "Animation update", [&] { a.Update(dt); }); });
}

}  // namespace engine
