#include "game/fx/CameraMover.h"

ENGINE_REGISTER_SCRIPT(CameraMover)

void CameraMover::Describe(engine::TypeBuilder<CameraMover>& t) { t.Op("Enable", &CameraMover::Enable); }

void CameraMover::Initialize() { SetEnabled(true); }

void CameraMover::SetAndMoveToTarget(engine::Node* _targetT, bool, float) {
    DLOG("SetAndMoveToTarget {0}", _targetT ? _targetT->name() : std::string("null"));
}

void CameraMover::Enable() { DLOG("Enable"); }
