#pragma once
// An engine subsystem (input, routines, physics, animation, UI events, render, store...) that the
// frame loop calls at fixed points of the frame. Systems register themselves once per program
// and each engine instance creates its own copies.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine;
class Node;
class Script;

enum class Phase {
    Input,       // step 2: the frame's pointer snapshot, before pause and quit are delivered
    FrameBegin,  // after the clock, input and platform events, before OnStart
    FixedStep,   // after each round of OnFixedUpdate
    UiEvents,    // step 5
    Routines,    // step 7
    Animation,   // step 8
    Render,      // step 10
    EndOfFrame,  // step 11
    FrameEnd,    // after destructions took effect (commits, housekeeping)
};

class System {
public:
    virtual ~System() = default;
    virtual void RunPhase(Phase) {}
    // A node left the hierarchy's active part (deactivated or being destroyed).
    virtual void OnNodeDeactivated(Node&) {}
    // A live node got a new parent (from `oldParent`, null for a root) or a new place among its siblings.
    virtual void OnNodeMoved(Node& /*node*/, Node* /*oldParent*/) {}
    virtual void OnScriptDestroyed(Script&) {}
    virtual void OnAppPause(bool) {}
    virtual void OnAppQuit() {}
};

struct SystemRegistration {
    SystemRegistration(const char* name, int order, std::function<std::unique_ptr<System>(Engine&)> make);
};

struct SystemFactory {
    std::string name;
    int order;
    std::function<std::unique_ptr<System>(Engine&)> make;
};
const std::vector<SystemFactory>& RegisteredSystems();

}  // namespace engine

// ENGINE_SYSTEM(RoutineScheduler, 100): lower orders run first within a phase.
#define ENGINE_SYSTEM(Type, order)                            \
    static ::engine::SystemRegistration engine_system_##Type( \
        #Type, order, [](::engine::Engine& e) { return std::unique_ptr<::engine::System>(new Type(e)); })
