#pragma once
// Fades and locks a whole part of the UI at once: every graphic on the group's node and below it
// draws with its alpha multiplied by the group's alpha (nested groups multiply). With
// blocksRaycasts off those graphics are skipped by the UI ray cast, so presses fall through to
// whatever lies behind; with interactable off the selectables below ignore presses and clicks
// (their graphics still catch the ray, so nothing behind them is hit either).
//
// Groups count from the graphic's node up to its canvas's node. Graphics find their groups when
// the canvas rebuilds its draw list (groups mark it dirty when enabled or disabled), and read
// the alphas live, so animating `alpha` every frame costs a product per graphic.
#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"

namespace engine {

class Node;

class CanvasGroup : public Script {
    ENGINE_SCRIPT(CanvasGroup)
public:
    float alpha = 1;  // 0..1; clamped when used, so curves may overshoot
    bool interactable = true;
    bool blocksRaycasts = true;

    float clampedAlpha() const;

    // False when an enabled group on n or an ancestor (up to n's canvas) has interactable off.
    static bool AllowsInteraction(const Node& n);
    // Product of the clamped alphas of the enabled groups on n and its ancestors up to n's
    // canvas (1 when none): for things drawn in a canvas that are not graphics (particles).
    static float AlphaAt(const Node& n);

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<CanvasGroup>& t);
};

}  // namespace engine
