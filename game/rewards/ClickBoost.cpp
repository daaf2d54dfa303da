#include "game/rewards/ClickBoost.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/data/MainData.h"
#include "game/flow/GameManager.h"
#include "game/ui/UIRaycaster.h"

ENGINE_REGISTER_SCRIPT(ClickBoost)

void ClickBoost::Describe(engine::TypeBuilder<ClickBoost>& t) {
    t.Field("activateDuration", &ClickBoost::activateDuration);
    t.Field("activatedCue", &ClickBoost::activatedCue);
    t.Op("Activate", &ClickBoost::Activate);
    t.Op("Deactivate", &ClickBoost::Deactivate);
}

void ClickBoost::Initialize() {
    DLOG_ENABLED();
    // Brings the cue in line with the flag, whatever state the scene left it in.
    if (activatedCue) activatedCue->SetActive(isActivated);
    SetEnabled(true);
}

void ClickBoost::Activate() {
    DLOG("Activate");
    isActivated = true;
    if (activatedCue) activatedCue->SetActive(true);
}

void ClickBoost::Deactivate() {
    DLOG("Deactivate");
    isActivated = false;
    if (activatedCue) activatedCue->SetActive(false);
}

bool ClickBoost::IsClicked() {
    // All three must hold and none has a side effect, so the cheap press test goes first and the
    // UI ray cast runs only in a frame with a press.
    if (!engine::Input::GetMouseButtonDown(0)) return false;
    MainData* data = MainData::Instance();
    if (!data || !data->IsPlaying()) return false;
    if (!UIRaycaster::IsGameViewPressDown()) return false;
    GameManager::Haptic(engine::HapticType::Light);
    return true;
}

void ClickBoost::OnUpdate() {
    const float now = engine::Time::time();
    if (IsClicked()) {
        lastTapTime = now;
        deactivateTime = now + activateDuration;
        Activate();
    }
    if (isActivated && deactivateTime < now) Deactivate();
}
