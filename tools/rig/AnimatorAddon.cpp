/*
 * Registers a script type whose Describe adds no fields or operations.
 */
#include "tools/rig/AnimatorAddon.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT(AnimatorAddon)
