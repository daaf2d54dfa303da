/*
 * Journals each operation before it may throw or switch state, so an operation whose handler fails
 * is still on record.
 */
#include "AnimTestTarget.h"

#include <stdexcept>

#include "engine/anim/Animator.h"
#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"

ENGINE_REGISTER_SCRIPT(AnimTestTarget)

void AnimTestTarget::Record(const std::string& what) {
    journal.push_back(what);
    if (what == throwOn) throw std::runtime_error("handler failed on " + what);
    if (what == switchOn) node().GetScript<engine::Animator>()->Play(switchTo, 0, 0.0f);
}
