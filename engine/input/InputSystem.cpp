/*
 * In the Input phase calls Input::Latch; other phases do nothing.
 */
#include "engine/input/InputSystem.h"

#include "engine/input/Input.h"

namespace engine {

ENGINE_SYSTEM(InputSystem, 0);

void InputSystem::RunPhase(Phase p) {
    if (p == Phase::Input) Input::Latch();
}

}  // namespace engine
