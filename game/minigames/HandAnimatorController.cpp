#include "game/minigames/HandAnimatorController.h"

ENGINE_REGISTER_SCRIPT(HandAnimatorController)
