#pragma once
// The player's character at the counter: its trade clips and item attach points. On start it
// holds the end pose of its exchange clip.
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "game/core/Singleton.h"

class Player : public Singleton<Player> {
    ENGINE_SCRIPT(Player)
public:
    engine::Ref<engine::Animator> animator, modelAnimator;
    engine::Ref<engine::AnimationClip> idleAnimation, tradeAnimation, exchangeAnimation, takeAnimation, takeSelfAnimation;
    engine::Ref<engine::Node> model, itemTr, smallItemTr, recieveTr, handTr;

    void Initialize() {}
    void OnStart() override;

    void PlayTradeAnimation();
    void PlayExchangeAnimation();
    void PlayTakeAnimation();
    void PlayTakeSelfAnimation();
    void ClearItems();
    void AttachPlayerItem();
    void HideItemInSmallHand();
    void ShowItemInSmallHand();
    void ShowItemInRecieveHand(engine::Node* target);

    static void Describe(engine::TypeBuilder<Player>& t);
};
