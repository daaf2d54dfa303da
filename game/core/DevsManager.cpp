#include "game/core/DevsManager.h"

ENGINE_REGISTER_SCRIPT(DevsManager)
