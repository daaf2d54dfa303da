/*
 * Turns the leader's polled bool into change events by remembering its last state.
 */
#include "game/ui/PanelFollower.h"

#include "engine/content/ScriptType.h"
#include "game/ui/GenericUI.h"

ENGINE_REGISTER_SCRIPT(PanelFollower)

void PanelFollower::OnLateUpdate() {
    if (!leader) return;
    static const std::string kShow = GenericUI::kShowParameter;
    const bool shown = leader->GetBool(kShow);
    if (seen_ && shown == shown_) return;
    // Needs an earlier shown state, so a leader hidden from the start raises no event.
    const bool hid = seen_ && shown_ && !shown;
    seen_ = true;
    shown_ = shown;
    if (follower) follower->SetBool(kShow, shown);
    if (hid) onLeaderHidden.Invoke();
}
