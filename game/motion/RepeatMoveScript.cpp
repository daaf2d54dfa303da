/*
 * Turns scene references into a list of positions and registers them as a repeating walk of the
 * script's own node. OnStart and Run both go through StartWalk and differ in the callback and in
 * whether isActive counts. After registration the movement belongs to IndependedMoveSystem, so
 * later changes to the fields here have no effect until a walk is started again.
 */
#include "game/motion/RepeatMoveScript.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "game/motion/IndependedMoveSystem.h"

ENGINE_REGISTER_SCRIPT(RepeatMoveScript)

void RepeatMoveScript::Describe(engine::TypeBuilder<RepeatMoveScript>& t) {
    t.Field("isActive", &RepeatMoveScript::isActive);
    t.Field("path", &RepeatMoveScript::path);
    t.Field("duration", &RepeatMoveScript::duration);
    t.Field("randomTimeRepeat", &RepeatMoveScript::randomTimeRepeat);
    t.Field("isSmooth", &RepeatMoveScript::isSmooth);
    t.Field("isAlsoRotate", &RepeatMoveScript::isAlsoRotate);
    t.Field("rotationSpeed", &RepeatMoveScript::rotationSpeed);
}

void RepeatMoveScript::OnStart() {
    if (isActive) StartWalk(nullptr);
}

void RepeatMoveScript::Run(std::function<void()> actionOnEnd) { StartWalk(std::move(actionOnEnd)); }

void RepeatMoveScript::StartWalk(std::function<void()> actionOnEnd) {
    std::vector<engine::Vec3> points;
    points.reserve(path.size());
    // Null references are skipped, so the walk may have fewer points than path has entries.
    for (const auto& p : path)
        if (engine::Node* n = p.get()) points.push_back(n->transform.position());
    if (points.empty()) {
        engine::Log::Error("RepeatMoveScript: " + node().Path() + ": the path has no points; set at least one point in the scene");
        // Here and in the next check the callback is dropped without being run.
        return;
    }
    IndependedMoveSystem* system = IndependedMoveSystem::Instance();
    if (!system) {
        engine::Log::Error("RepeatMoveScript: " + node().Path() + ": the scene has no IndependedMoveSystem");
        return;
    }
    system->DoRepeativeMove(&node(), points, duration, randomTimeRepeat, isSmooth, isAlsoRotate, rotationSpeed, std::move(actionOnEnd));
}
