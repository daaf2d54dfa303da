#pragma once
// Keeps props on a set of spots through PoolModule: every `interval` seconds the oldest prop
// is given back and a prop is taken (a waiting one, or a fresh copy) for the next spot.
// Counts what it took, so a panel can show how often the pool handed out a used one.
#include <deque>
#include <string>

#include "engine/core/TypeInfo.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/ui/Text.h"

class PooledProps : public engine::Script {
    ENGINE_SCRIPT(PooledProps)
public:
    engine::Ref<engine::Node> propTemplate;        // registered with the pool on start
    std::vector<engine::Ref<engine::Node>> spots;  // where props appear, in turn
    int shown = 2;                                 // props out at a time
    float interval = 1.5f;                         // seconds between swaps
    engine::Ref<engine::Text> status;              // optional: "Props: 3 made, 5 reused" (a developer's line)

    int made = 0, reused = 0;

    void OnStart() override;
    void OnUpdate() override;
    // Gives the oldest prop back and takes one for the next spot.
    void Swap();

    static void Describe(engine::TypeBuilder<PooledProps>& t);

private:
    void TakeOne();
    std::deque<engine::Ref<engine::Node>> out_;
    std::vector<uint64_t> seen_;  // instance ids handed out before
    size_t nextSpot_ = 0;
    float timer_ = 0;
};
