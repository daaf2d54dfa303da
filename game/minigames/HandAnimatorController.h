#pragma once
// The animated hands of a level's figure. For now only the node is used (the endings hide it);
// the finger and tongue animations come with the mini-games.
#include "engine/content/ScriptType.h"
#include "engine/core/Script.h"

class HandAnimatorController : public engine::Script {
    ENGINE_SCRIPT(HandAnimatorController)
};
