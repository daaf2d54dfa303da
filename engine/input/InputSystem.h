#pragma once
// Latches the injected pointer events into the frame's snapshot in step 2 of each frame.
#include "engine/core/System.h"

namespace engine {

class InputSystem : public System {
public:
    explicit InputSystem(Engine&) {}
    void RunPhase(Phase p) override;
};

}  // namespace engine
