/*
 * Registers the finger script and describes its scene fields, with the type limited to the four
 * FingerType values.
 */
#include "game/minigames/FingerController.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT(FingerController)

void FingerController::Describe(engine::TypeBuilder<FingerController>& t) {
    t.Field("fingerType", &FingerController::fingerType).Range(0, 3);
    t.Field("isCorrectFinger", &FingerController::isCorrectFinger);
}
