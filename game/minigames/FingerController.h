#pragma once
// One tappable finger of the level's hand; its node carries the collider the fingers
// mini-game's ray cast hits.
#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"
#include "game/minigames/FingerType.h"

class FingerController : public engine::Script {
    ENGINE_SCRIPT(FingerController)
public:
    FingerType fingerType = FingerType::Finger_1;
    bool isCorrectFinger = false;

    FingerType TypeOfFinger() const { return fingerType; }
    bool IsCorrectFinger() const { return isCorrectFinger; }
    // True once the finger has been tapped; a finger reacts to its first tap only.
    bool IsOpened() const { return isOpened_; }
    void SetIsOpened(bool value) { isOpened_ = value; }

    static void Describe(engine::TypeBuilder<FingerController>& t);

private:
    bool isOpened_ = false;
};
