#pragma once
// Advances the live animators, then the live clip players, in the animation phase (step 8).
// Scripts register in OnEnable and leave in OnDisable, so the phase never walks the scene;
// each list stays in creation order. Registrations made during the phase take effect in the
// next frame; removals at once.
#include <cstdint>
#include <vector>

#include "engine/core/System.h"

namespace engine {

class Engine;
class Animator;
class Animation;

class AnimationSystem : public System {
public:
    explicit AnimationSystem(Engine&);
    ~AnimationSystem() override;
    static AnimationSystem* Current();

    void RunPhase(Phase p) override;
    // One animation phase with this time step (the phase uses the frame's delta time).
    void Advance(float dt);

    void Add(Animator* a);
    void Remove(Animator* a);
    void Add(Animation* a);
    void Remove(Animation* a);

    size_t animatorCount() const;

private:
    // Scripts unregister themselves before they are freed (OnDisable always precedes
    // destruction), so the lists may hold plain pointers.
    template <typename T>
    struct Registry {
        std::vector<T*> live;     // by instance id
        std::vector<T*> pending;  // registered while iterating
        bool iterating = false;
        bool holes = false;
        void Add(T* s);
        void Remove(T* s);
        template <typename Fn>
        void ForEach(Fn&& fn);
        size_t Count() const;
    };
    Registry<Animator> animators_;
    Registry<Animation> players_;
};

}  // namespace engine
