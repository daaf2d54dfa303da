#pragma once
// The main scene's panels as the tests see them: found by name under MainCanvas/UI, and at rest
// once shown with their opening animation played out.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"

namespace testing_support {

inline engine::Node* MainPanel(engine::Engine& eng, const std::string& name) {
    engine::Node* canvas = eng.FindNode("MainCanvas");
    return canvas ? canvas->Find("UI/" + name) : nullptr;
}

inline bool PanelAtRest(engine::Node* p) {
    if (!p || !p->activeInHierarchy()) return false;
    auto* a = p->GetScript<engine::Animator>();
    if (!a || !a->GetBool("IsShow") || a->IsInTransition()) return false;
    // The parameter is set before the animation step leaves the hidden pose.
    const std::string state = a->GetCurrentStateName();
    if (state == "Idle" || state == "Hide") return false;
    engine::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo();
    return info.loop || info.length <= 0 || info.normalizedTime >= 1;
}

}  // namespace testing_support
