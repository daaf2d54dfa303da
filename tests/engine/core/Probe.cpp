/*
 * Registers Probe as a script type and keeps its journal, emptied on reset.
 */
#include "Probe.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT(Probe)

std::vector<std::string>& Probe::Journal() {
    static std::vector<std::string> j;
    return j;
}

ENGINE_ON_RESET({ Probe::Journal().clear(); });
