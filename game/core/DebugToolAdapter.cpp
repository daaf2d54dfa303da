/*
 * Forwards each call to DebugTool::Instance(), which may first look the tool up; a null result is
 * ignored.
 */
#include "game/core/DebugToolAdapter.h"

#include "engine/content/ScriptType.h"
#include "game/core/DebugTool.h"

ENGINE_REGISTER_SCRIPT(DebugToolAdapter)

void DebugToolAdapter::LoadScene0() {
    if (DebugTool* t = DebugTool::Instance()) t->LoadScene0();
}
void DebugToolAdapter::LoadScene1() {
    if (DebugTool* t = DebugTool::Instance()) t->LoadScene1();
}
