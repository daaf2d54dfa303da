#pragma once
// The manager pattern shared by the game's singleton scripts.
//
//   class MainData : public Singleton<MainData, SingletonDuplicate::SilentDestroy> {
//       ENGINE_SCRIPT(MainData)
//   public:
//       void Initialize();   // runs once, on the instance Init stores
//   };
//
// Init finds the one script of the type in the scene (also one whose OnCreate has not run
// yet), stores it in the class-level _instance and runs its Initialize once. A script created
// while another one is stored destroys its own node (with or without the log line), or is
// left alone. Instance runs Init whenever nothing live is stored, so a manager can be used
// before its own OnCreate has run. A type may supply `static T* FindSingleton()` to be found
// some other way than by type. _instance and isInitialized are reset with every new engine.
#include <concepts>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/Script.h"
#include "engine/core/Log.h"

enum class SingletonDuplicate {
    LogAndDestroy,  // "Destroying <node>, caused by one singleton instance", then destroy
    SilentDestroy,  // destroy the duplicate's node without a line
    Keep,           // never destroy a second instance
};

enum class SingletonInit {
    Once,         // Initialize runs once per stored instance
    EveryCreate,  // every created script re-runs Init, and Init always runs Initialize
};

template <typename T, SingletonDuplicate Duplicate = SingletonDuplicate::LogAndDestroy, SingletonInit InitMode = SingletonInit::Once>
class Singleton : public engine::Script {
public:
    static inline engine::Ref<T> _instance;
    static inline bool isInitialized = false;

    // The stored instance, looked up when nothing live is stored; null when the scene has none.
    static T* Instance() {
        if (!_instance && engine::Engine::HasCurrent()) Init();
        return _instance.get();
    }

    static void Init() {
        T* found = Find();
        if (found != _instance.get() || !found) isInitialized = false;
        _instance = found;
        if (!found) return;
        if (InitMode == SingletonInit::EveryCreate || !isInitialized) {
            isInitialized = true;
            found->Initialize();
        }
    }

    static void ResetSingleton() {
        _instance = nullptr;
        isInitialized = false;
    }

    void OnCreate() override { SingletonAwake(); }

protected:
    Singleton() { (void)&resetRegistration_; }

    // The creation step; true when this script is (or stays) the live instance. A derived
    // OnCreate calls it first and returns when it answers false.
    bool SingletonAwake() {
        if constexpr (InitMode == SingletonInit::EveryCreate) {
            Init();
            return _instance.get() == static_cast<T*>(this);
        } else {
            if (!_instance) {
                Init();
                if (!_instance || _instance.get() == static_cast<T*>(this)) return true;
            } else if (_instance.get() == static_cast<T*>(this)) {
                return true;
            }
            if constexpr (Duplicate == SingletonDuplicate::Keep) return false;
            if constexpr (Duplicate == SingletonDuplicate::LogAndDestroy)
                engine::Log::Info("Destroying " + node().name() + ", caused by one singleton instance");
            engine::Destroy(&node());
            return false;
        }
    }

private:
    static T* Find() {
        if constexpr (requires {
                          { T::FindSingleton() } -> std::convertible_to<T*>;
                      })
            return T::FindSingleton();
        else return FindFirstInScene();
    }

    // The first script of the type, in creation order, on a scene node whose own flag and every
    // ancestor's are on. Asked by activeSelf rather than activeInHierarchy so that a script of a
    // tree whose OnCreate calls are still running is found too.
    static T* FindFirstInScene() {
        for (T* s : engine::Engine::Current().template FindAllOfType<T>(true)) {
            const engine::Node* n = &s->node();
            if (!n->scene() || n->pendingDestroy()) continue;
            bool active = true;
            for (; n && active; n = n->parent()) active = n->activeSelf();
            if (active) return s;
        }
        return nullptr;
    }

    static inline engine::ResetRegistration resetRegistration_{[] { ResetSingleton(); }};
};
