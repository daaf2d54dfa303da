#pragma once
// Moves the spawner's merchants into and out of the shown location and selects one of the
// three. A merchant moved in walks the location's enter points, then its target point, at
// walkSpeed.
#include "engine/core/TypeInfo.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"

class MercantMover : public Singleton<MercantMover> {
    ENGINE_SCRIPT(MercantMover)
    DLOG_SWITCH(MercantMover)
public:
    int selectedMercantId = 0;
    float walkSpeed = 1.5f;           // units per second along the enter path
    float walkRotationSpeed = 10.0f;  // turning towards the way, per second

    int SelectedMercantId() const { return selectedMercantId; }

    void Initialize();
    void MoveMercantIn(int index);
    void MoveMercantOut(int index);
    void InitMercantPositions();
    void SelectNextMercant();
    // The operations on the selected merchant (for buttons).
    void MoveSelectedMercantIn() { MoveMercantIn(selectedMercantId); }
    void MoveSelectedMercantOut() { MoveMercantOut(selectedMercantId); }

    static void Describe(engine::TypeBuilder<MercantMover>& t);
};
