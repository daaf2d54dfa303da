#pragma once
// A white flash over an image: its private material's "_OverrideWhite" climbs to 1, holds for
// 0.02 s and falls back to 0. Flashes start from Blink (bindings), a press when clickable, or
// by themselves at random intervals. Every flash of every UIColorInvert runs under one id of
// the scheduler, so a new flash anywhere ends the one still running, which keeps its amount.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"

class UIColorInvert : public engine::Script, public engine::IPointerDownHandler {
    ENGINE_SCRIPT(UIColorInvert)
public:
    static constexpr int kFlashId = 1;

    // ---- scene values ----
    engine::Ref<engine::Image> image;  // none: the image on this node
    bool isSelfAnimated = false;
    engine::Vec2 randomDelay{2, 4};  // seconds between self-started flashes (x min, y max, both included)
    float blinkSpeed = 6;            // flash amount per second
    bool isClickable = false;

    // ---- run-time state ----
    engine::Ref<engine::Material> material;  // the image's private copy
    float value = 0;                         // 0 none .. 1 full white
    float oldValue = 0;
    float time = 0;  // game time of the next self-started flash

    void Blink();

    void OnCreate() override;
    void OnUpdate() override;
    void OnPointerDown(const engine::PointerEventData& e) override;

    static void Describe(engine::TypeBuilder<UIColorInvert>& t);

private:
    void Write(float v);
    void DrawNextTime();
    void StartFall();
};
