#pragma once
// The money effects of a reward taken with a button: a floating "+amount" label at the money
// icon and the 3D coin burst to it. Bound on the reward buttons' onClick beside the game's own
// handler; the amount is what the balance gained by the next frame, so the order of the
// button's listeners does not matter and a reward that paid nothing shows nothing.
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"

class RewardEffects : public engine::Script {
    ENGINE_SCRIPT(RewardEffects)
public:
    engine::Ref<engine::Node> labelAnchor;    // UI node the label starts at (the money icon)
    engine::Vec2 labelOffset{0, -110};        // pixels from the anchor's centre
    float labelTime = 1.2f;                   // seconds
    float labelSpeed = 60;                    // pixels per second, upwards
    bool coinBurst = true;

    void Play();

    static void Describe(engine::TypeBuilder<RewardEffects>& t);

private:
    void Show(double amount);
};
