/*
 * Plays a merchant's clips and chooses which of its nodes are visible. Clips are started by the
 * state name that StateName derives, the trade clip on animator and the rest on ModelAnimator; a
 * missing animator or clip makes the call do nothing. Exchange, take and happy clips go through
 * PlayThenIdle, which arranges the return to idle, while walk, idle and both sad clips are started
 * without one. SetMercant and RandomizeModel each pick a random node to show and switch the others
 * off.
 */
#include "game/shop/Mercant.h"

#include <filesystem>

#include "engine/content/ScriptType.h"
#include "engine/core/Random.h"
#include "engine/core/Log.h"
#include "game/core/CoroutineActions.h"

ENGINE_REGISTER_SCRIPT(Mercant)

void Mercant::Describe(engine::TypeBuilder<Mercant>& t) {
    t.Field("animator", &Mercant::animator);
    t.Field("ModelAnimator", &Mercant::ModelAnimator);
    t.Field("tradeAnimation", &Mercant::tradeAnimation);
    t.Field("walkAnimation", &Mercant::walkAnimation);
    t.Field("idleAnimation", &Mercant::idleAnimation);
    t.Field("exchangeAnimation", &Mercant::exchangeAnimation);
    t.Field("takeAnimation", &Mercant::takeAnimation);
    t.Field("takeSelfAnimation", &Mercant::takeSelfAnimation);
    t.Field("happyAnimation", &Mercant::happyAnimation);
    t.Field("sadAnimation", &Mercant::sadAnimation);
    t.Field("sadWalkAnimation", &Mercant::sadWalkAnimation);
    t.Field("models", &Mercant::models);
    t.Field("mercantGropus", &Mercant::mercantGropus);
    t.Field("itemTr", &Mercant::itemTr);
    t.Field("bigItemTr", &Mercant::bigItemTr);
    t.Field("smallItemTr", &Mercant::smallItemTr);
    t.Field("recieverTr", &Mercant::recieverTr);
    t.Field("handTr", &Mercant::handTr);
    t.Op("ExecuteTradeAnimation", &Mercant::ExecuteTradeAnimation);
    t.Op("PlayWalk", &Mercant::PlayWalk);
    t.Op("PlaySadWalk", &Mercant::PlaySadWalk);
    t.Op("PlayIdle", &Mercant::PlayIdle);
    t.Op("PlayExchange", &Mercant::PlayExchange);
    t.Op("PlayTake", &Mercant::PlayTake);
    t.Op("PlayTakeSelf", &Mercant::PlayTakeSelf);
    t.Op("PlayHappy", &Mercant::PlayHappy);
    t.Op("PlaySad", &Mercant::PlaySad);
    t.Op("SetMercant", &Mercant::SetMercant);
    t.Op("RandomizeModel", &Mercant::RandomizeModel);
    t.Op("HideItemInSmallHand", &Mercant::HideItemInSmallHand);
}

std::string Mercant::StateName(const engine::AnimationClip& clip) {
    if (!clip.name().empty()) return clip.name();
    // Only the last extension is dropped: an unnamed clip at "clips/walk.json" plays as "walk",
    // and one at "clips/walk.anim.json" as "walk.anim".
    return std::filesystem::path(clip.assetPath).stem().string();
}

void Mercant::ExecuteTradeAnimation() {
    if (animator && tradeAnimation) animator->Play(StateName(*tradeAnimation));
}

void Mercant::PlayWalk() {
    if (!ModelAnimator || !walkAnimation) return;
    // The walk is not started on a model that is hidden, whether by its own node or by a parent.
    if (!ModelAnimator->node().activeInHierarchy()) return;
    ModelAnimator->Play(StateName(*walkAnimation));
}

void Mercant::PlaySadWalk() {
    // Cross-fades into the clip, where the other walk switches with Play. No return to idle is
    // scheduled, so the caller decides what follows.
    if (ModelAnimator && sadWalkAnimation) ModelAnimator->CrossFadeInFixedTime(StateName(*sadWalkAnimation), 1.0f, 0);
}

void Mercant::PlayIdle() {
    if (ModelAnimator && idleAnimation) ModelAnimator->Play(StateName(*idleAnimation));
}

void Mercant::PlayThenIdle(const engine::Ref<engine::AnimationClip>& clip) {
    if (!ModelAnimator || !clip) return;
    ModelAnimator->Play(StateName(*clip));
    // The merchant may be destroyed before the clip's time is up, so the delayed action holds a
    // Ref and checks it instead of using this.
    engine::Ref<Mercant> self(this);
    // The wait is the clip's own length: idle follows a 1.5 second clip after 1.5 seconds.
    CoroutineActions::ExecuteAction(clip->length, [self] {
        if (Mercant* m = self.get()) m->PlayIdle();
    });
}

void Mercant::PlayExchange() { PlayThenIdle(exchangeAnimation); }
void Mercant::PlayTake() { PlayThenIdle(takeAnimation); }
void Mercant::PlayTakeSelf() { PlayThenIdle(takeSelfAnimation); }
void Mercant::PlayHappy() { PlayThenIdle(happyAnimation); }

void Mercant::PlaySad() {
    if (ModelAnimator && sadAnimation) ModelAnimator->CrossFadeInFixedTime(StateName(*sadAnimation), 1.0f, 0);
}

void Mercant::SetMercant(int _levelNum) {
    // Each group is hidden before the index is checked, so a bad level number or an empty group
    // leaves no merchant node showing, rather than the one from the previous level.
    for (auto& group : mercantGropus)
        for (auto& n : group.mercants)
            if (n) n->SetActive(false);
    // The level number is used as an index from 0: with 3 groups, 0 to 2 are accepted and 3 is
    // logged as an error.
    if (_levelNum < 0 || _levelNum >= static_cast<int>(mercantGropus.size())) {
        engine::Log::Error("Mercant: " + node().Path() + ": no merchant group " + std::to_string(_levelNum) + " (there are " +
                           std::to_string(mercantGropus.size()) + ")");
        return;
    }
    auto& list = mercantGropus[static_cast<size_t>(_levelNum)].mercants;
    if (list.empty()) return;
    // Relies on Range leaving out its upper bound, as RandomizeModel does too: for 4 entries it
    // must give 0 to 3. The empty list was ruled out above, and an empty reference at the chosen
    // place shows nothing.
    if (engine::Node* n = list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))].get()) n->SetActive(true);
}

void Mercant::RandomizeModel() {
    if (models.empty()) return;
    const int chosen = engine::Random::Range(0, static_cast<int>(models.size()));
    // One pass sets both states, so the previous body needs no separate hiding: with 3 models and
    // 1 chosen they become off, on, off.
    for (int i = 0; i < static_cast<int>(models.size()); ++i)
        if (engine::Node* n = models[static_cast<size_t>(i)].get()) n->SetActive(i == chosen);
}

void Mercant::HideItemInSmallHand() {
    if (!smallItemTr) return;
    // Only the direct children are switched off; the attach point itself keeps its state.
    for (auto& c : smallItemTr->children()) c->SetActive(false);
}
