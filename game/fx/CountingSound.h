#pragma once
// The tick of coins counting: while a counting text (SetValueWithAnim) counts up, `sound` plays
// each time the shown amount changes, at most once per `interval`. The first climb from 0 to
// the balance at start-up is the display catching up, not coins arriving, and stays silent.
#include <string>

#include "engine/audio/SoundPlayer.h"
#include "engine/core/TypeInfo.h"
#include "game/ui/SetValueWithAnim.h"

class CountingSound : public engine::Script {
    ENGINE_SCRIPT(CountingSound)
public:
    engine::Ref<SetValueWithAnim> counter;
    engine::Ref<engine::SoundPlayer> sound;
    float interval = 0.07f;  // seconds, at least between two ticks

    void OnUpdate() override;

    static void Describe(engine::TypeBuilder<CountingSound>& t);

private:
    bool settled_ = false;
    double shown_ = 0;
    std::string shownText_;
    float sinceTick_ = 1e9f;
};
