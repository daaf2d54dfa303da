/*
 * Registers a script type that exposes no fields.
 */
#include "game/services/AttributionHook.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT(AttributionHook)
