/*
 * Brings spawned merchants to the counter and sends them off, addressing them by their index in
 * the spawner's list. Moving in needs a current location with enter points: the merchant is placed
 * on the first one, input is held, and the move system walks the route and switches the merchant
 * to idle on arrival. Moving out only plays clips. The selected index feeds the button operations
 * and advances only while the game is playing.
 */
#include "game/shop/MercantMover.h"

#include <vector>

#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "game/data/MainData.h"
#include "game/flow/LevelLocation.h"
#include "game/motion/IndependedMoveSystem.h"
#include "game/shop/Mercant.h"
#include "game/shop/MercantSpawner.h"
#include "game/shop/Player.h"

ENGINE_REGISTER_SCRIPT(MercantMover)

namespace {
// Logs and returns null for a missing spawner, an index outside the list or an empty Ref, so
// callers only test the pointer. The list can be shorter than three, since a failed spawn adds no
// entry.
Mercant* SpawnedMercant(int index) {
    MercantSpawner* spawner = MercantSpawner::Instance();
    if (!spawner || index < 0 || index >= static_cast<int>(spawner->mercants.size()) || !spawner->mercants[static_cast<size_t>(index)]) {
        engine::Log::Error("MercantMover: there is no spawned merchant " + std::to_string(index));
        return nullptr;
    }
    return spawner->mercants[static_cast<size_t>(index)].get();
}
}  // namespace

void MercantMover::Describe(engine::TypeBuilder<MercantMover>& t) {
    t.Field("selectedMercantId", &MercantMover::selectedMercantId);
    t.Field("walkSpeed", &MercantMover::walkSpeed);
    t.Field("walkRotationSpeed", &MercantMover::walkRotationSpeed);
    t.Op("MoveMercantIn", &MercantMover::MoveMercantIn);
    t.Op("MoveMercantOut", &MercantMover::MoveMercantOut);
    t.Op("InitMercantPositions", &MercantMover::InitMercantPositions);
    t.Op("SelectNextMercant", &MercantMover::SelectNextMercant);
    t.Op("MoveSelectedMercantIn", &MercantMover::MoveSelectedMercantIn);
    t.Op("MoveSelectedMercantOut", &MercantMover::MoveSelectedMercantOut);
}

void MercantMover::Initialize() { DLOG_ENABLED(); }

void MercantMover::MoveMercantIn(int index) {
    DLOG("MoveMercantIn {0}", index);
    Mercant* m = SpawnedMercant(index);
    if (!m) return;
    LevelLocation* location = LevelLocation::Current.get();
    if (!location || location->enterMercantPoints.empty() || !location->enterMercantPoints.front()) {
        engine::Log::Error("MercantMover: no shown location with enter points to move a merchant in");
        return;
    }
    const engine::Node& first = *location->enterMercantPoints.front();
    m->node().transform.SetPositionAndRotation(first.transform.position(), first.transform.rotation());
    m->PlayWalk();
    if (MainData* data = MainData::Instance()) data->gameState = MainData::GameState::HoldInput;

    // The route starts with the point the merchant was just placed on and ends with the target, if
    // there is one: two enter points and a target make three entries.
    std::vector<engine::Ref<engine::Node>> route(location->enterMercantPoints.begin(), location->enterMercantPoints.end());
    if (location->targetMercantPoint) route.push_back(location->targetMercantPoint);
    if (IndependedMoveSystem* moves = IndependedMoveSystem::Instance()) {
        // The callback runs later, so it holds a Ref and tests it on arrival instead of keeping
        // the raw pointer.
        engine::Ref<Mercant> walker(m);
        moves->GoPath(&m->node(), route, walkSpeed, walkRotationSpeed, false, true, [walker] {
            if (Mercant* arrived = walker.get()) arrived->PlayIdle();
        });
    }
}

void MercantMover::MoveMercantOut(int index) {
    DLOG("MoveMercantOut {0}", index);
    if (Mercant* m = SpawnedMercant(index)) m->PlayTakeSelf();
    if (Player* p = Player::Instance()) p->PlayTakeSelfAnimation();
}

void MercantMover::InitMercantPositions() {
    DLOG("InitMercantPositions");
    selectedMercantId = 0;
}

void MercantMover::SelectNextMercant() {
    MainData* data = MainData::Instance();
    if (!data || !data->IsPlaying()) return;
    DLOG("SelectNextMercant");
    const int previous = selectedMercantId;
    // Cycles through 0, 1 and 2: from 2, (2 + 1) % 3 gives 0.
    selectedMercantId = (selectedMercantId + 1) % 3;
    DLOG("SelectMercant {0}/{1}", selectedMercantId, previous);
}
