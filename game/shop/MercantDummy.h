#pragma once
// A walking merchant extra: when its node is enabled it shows a merchant of its level's group
// walking its RepeatMoveScript path, and draws a new one at every restart of the walk.
#include "engine/core/TypeInfo.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"

class Mercant;
class RepeatMoveScript;

class MercantDummy : public engine::Script {
    ENGINE_SCRIPT(MercantDummy)
public:
    engine::Ref<Mercant> mercant;
    engine::Ref<RepeatMoveScript> repeatMoveScript;
    int level = 0;  // the group index in the merchant's mercantGropus

    void OnEnable() override;
    void OnUpdate() override;

    static void Describe(engine::TypeBuilder<MercantDummy>& t);

private:
    void ShowAndWalk();
    // The model's animator is enabled after this node's scripts (children after parents) and
    // enters its default state then; the walk is played again in the first update.
    bool replayWalk_ = false;
};
