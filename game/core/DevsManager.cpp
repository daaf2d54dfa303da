/*
 * Registers the script type; its lifecycle comes from the Singleton base.
 */
#include "game/core/DevsManager.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT(DevsManager)
