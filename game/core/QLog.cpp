/*
 * Registers the script type and empties Instance on engine reset.
 */
#include "game/core/QLog.h"

#include "engine/content/ScriptType.h"
#include "engine/core/ResetRegistry.h"

ENGINE_REGISTER_SCRIPT(QLog)

ENGINE_ON_RESET({ QLog::Instance = nullptr; });
