/*
 * Plays the player's clips and manages the items hanging on its attach points. Two animators are
 * involved: the trade clip runs on one, the exchange and take clips on the other. A play call does
 * nothing when its animator or clip is not set. Items are handled as children of the holder nodes,
 * so showing, hiding and clearing leave the holders themselves in place.
 */
#include "game/shop/Player.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "game/shop/Mercant.h"

ENGINE_REGISTER_SCRIPT(Player)

void Player::Describe(engine::TypeBuilder<Player>& t) {
    t.Field("animator", &Player::animator);
    t.Field("modelAnimator", &Player::modelAnimator);
    t.Field("idleAnimation", &Player::idleAnimation);
    t.Field("tradeAnimation", &Player::tradeAnimation);
    t.Field("exchangeAnimation", &Player::exchangeAnimation);
    t.Field("takeAnimation", &Player::takeAnimation);
    t.Field("takeSelfAnimation", &Player::takeSelfAnimation);
    t.Field("model", &Player::model);
    t.Field("itemTr", &Player::itemTr);
    t.Field("smallItemTr", &Player::smallItemTr);
    t.Field("recieveTr", &Player::recieveTr);
    t.Field("handTr", &Player::handTr);
    t.Op("PlayTradeAnimation", &Player::PlayTradeAnimation);
    t.Op("PlayExchangeAnimation", &Player::PlayExchangeAnimation);
    t.Op("PlayTakeAnimation", &Player::PlayTakeAnimation);
    t.Op("PlayTakeSelfAnimation", &Player::PlayTakeSelfAnimation);
    t.Op("ClearItems", &Player::ClearItems);
    t.Op("AttachPlayerItem", &Player::AttachPlayerItem);
    t.Op("HideItemInSmallHand", &Player::HideItemInSmallHand);
    t.Op("ShowItemInSmallHand", &Player::ShowItemInSmallHand);
}

void Player::OnStart() {
    // Enters the exchange state at time 1, its end, so the pose is there without the clip being
    // seen to play.
    if (modelAnimator && exchangeAnimation) modelAnimator->Play(Mercant::StateName(*exchangeAnimation), 0, 1.0f);
}

void Player::PlayTradeAnimation() {
    if (animator && tradeAnimation) animator->Play(Mercant::StateName(*tradeAnimation));
}
void Player::PlayExchangeAnimation() {
    // The explicit 0 starts the state from its beginning, whereas OnStart enters the same state at
    // its end.
    if (modelAnimator && exchangeAnimation) modelAnimator->Play(Mercant::StateName(*exchangeAnimation), 0, 0.0f);
}
void Player::PlayTakeAnimation() {
    if (modelAnimator && takeAnimation) modelAnimator->Play(Mercant::StateName(*takeAnimation));
}
void Player::PlayTakeSelfAnimation() {
    if (modelAnimator && takeSelfAnimation) modelAnimator->Play(Mercant::StateName(*takeSelfAnimation));
}

void Player::ClearItems() {
    // Unset holders are skipped. handTr is not in the list, so whatever hangs there is left alone.
    for (engine::Node* holder : {itemTr.get(), smallItemTr.get(), recieveTr.get()})
        if (holder)
            for (auto& c : holder->children()) engine::Destroy(c.get());
}

void Player::AttachPlayerItem() { ClearItems(); }

void Player::HideItemInSmallHand() {
    // Switches the items, not the holder, so an item added later is not hidden by an earlier call.
    if (smallItemTr)
        for (auto& c : smallItemTr->children()) c->SetActive(false);
}
void Player::ShowItemInSmallHand() {
    if (smallItemTr)
        for (auto& c : smallItemTr->children()) c->SetActive(true);
}

void Player::ShowItemInRecieveHand(engine::Node* target) {
    // Once attached here the target belongs to a holder that ClearItems empties, so the next
    // clearing destroys it.
    if (target && recieveTr) target->SetParent(recieveTr.get());
}
