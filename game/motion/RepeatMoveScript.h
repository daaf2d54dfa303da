#pragma once
// Gives its node a repeating walk along a path of scene points through IndependedMoveSystem.
// On start (when isActive) it walks without a callback; Run starts it with one, whatever
// isActive says. The path's positions are read once, when the walk is registered.
#include <functional>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"

class RepeatMoveScript : public engine::Script {
    ENGINE_SCRIPT(RepeatMoveScript)
public:
    bool isActive = true;
    std::vector<engine::Ref<engine::Node>> path;  // at least one point; two with isAlsoRotate
    float duration = 4;                           // seconds of one walk
    engine::Vec2 randomTimeRepeat{5, 10};         // seconds from one start to the next (min, max)
    bool isSmooth = false;
    bool isAlsoRotate = false;
    float rotationSpeed = 15;

    void Run(std::function<void()> actionOnEnd);
    void OnStart() override;

    static void Describe(engine::TypeBuilder<RepeatMoveScript>& t);

private:
    void StartWalk(std::function<void()> actionOnEnd);
};
