/*
 * Sets the active flag of every live node in one list, in list order, without remembering earlier
 * states.
 */
#include "game/core/DebugDisabler.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT(DebugDisabler)

// Entries whose node is gone are skipped.
void DebugDisabler::DisableAllObjects() {
    for (auto& n : m_activePlayModeGOList)
        if (n) n->SetActive(false);
}

void DebugDisabler::EnableAllObjects() {
    for (auto& n : m_activePlayModeGOList)
        if (n) n->SetActive(true);
}
