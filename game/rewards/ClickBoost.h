#pragma once
// The tap boost: a tap on the game view during play (not on the UI) gives a light haptic
// pulse and keeps the boost on for activateDuration seconds of game time after the latest tap.
// Only the frame in which a press begins counts. Nothing reads isActivated for the economy;
// activatedCue (a badge or glow in the scene) is shown while it is on.
#include "engine/core/TypeInfo.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"

class ClickBoost : public Singleton<ClickBoost> {
    ENGINE_SCRIPT(ClickBoost)
    DLOG_SWITCH(ClickBoost)
public:
    bool isActivated = false;
    float activateDuration = 0.5f;           // seconds the boost stays on after a tap
    float deactivateTime = 0;                // game time at which it ends
    float lastTapTime = -1;                  // game time of the latest tap that counted
    engine::Ref<engine::Node> activatedCue;  // shown while the boost is on; none: no cue

    void Initialize();
    void Activate();
    void Deactivate();

    void OnUpdate() override;

    static void Describe(engine::TypeBuilder<ClickBoost>& t);

private:
    bool IsClicked();
};
