#pragma once
// A merchant: its bodies, the merchant nodes per level location, the trade and body clips
// (each played by its name as a state) and its item attach points.
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "game/shop/MercantGroup.h"

class Mercant : public engine::Script {
    ENGINE_SCRIPT(Mercant)
public:
    engine::Ref<engine::Animator> animator;       // plays the trade clip
    engine::Ref<engine::Animator> ModelAnimator;  // the visible model's: every other clip
    engine::Ref<engine::AnimationClip> tradeAnimation, walkAnimation, idleAnimation, exchangeAnimation, takeAnimation, takeSelfAnimation,
        happyAnimation, sadAnimation, sadWalkAnimation;
    std::vector<engine::Ref<engine::Node>> models;  // alternative bodies; one is shown
    std::vector<MercantGroup> mercantGropus;        // per level location
    engine::Ref<engine::Node> itemTr, bigItemTr, smallItemTr, recieverTr, handTr;

    // Seconds.
    float ExchangeTime() const { return Length(exchangeAnimation); }
    float TakeTime() const { return Length(takeAnimation); }
    float DropTime() const { return Length(exchangeAnimation) / 2; }
    float TakeOutTime() const { return 0.66f; }
    float TakeInTime() const { return 1.25f; }
    float TakeHideTime() const { return Length(takeAnimation) - 1.5f; }
    float HappyTime() const { return Length(happyAnimation); }
    float SadTime() const { return Length(sadAnimation); }

    void ExecuteTradeAnimation();
    void PlayWalk();
    void PlaySadWalk();
    void PlayIdle();
    void PlayExchange();
    void PlayTake();
    void PlayTakeSelf();
    void PlayHappy();
    void PlaySad();

    void SetMercant(int _levelNum);
    void RandomizeModel();
    void HideItemInSmallHand();

    // The state a clip plays as: the clip's name, else its file's stem.
    static std::string StateName(const engine::AnimationClip& clip);

    static void Describe(engine::TypeBuilder<Mercant>& t);

private:
    static float Length(const engine::Ref<engine::AnimationClip>& c) { return c ? c->length : 0; }
    // Plays the clip on the model, then the idle state after the clip's length.
    void PlayThenIdle(const engine::Ref<engine::AnimationClip>& clip);
};
