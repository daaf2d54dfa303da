/*
 * Drives a white flash through one float of a private material. Blink raises value each frame up
 * to 1, a short delayed call starts StartFall, and that lowers it back to 0; both write the
 * material as they go. OnUpdate either starts timed flashes or, when not self-animated, passes on
 * changes made to value from elsewhere.
 */
#include "game/ui/UIColorInvert.h"

#include <memory>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ScriptType.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/core/CoroutineActions.h"

ENGINE_REGISTER_SCRIPT(UIColorInvert)

void UIColorInvert::Describe(engine::TypeBuilder<UIColorInvert>& t) {
    t.Field("image", &UIColorInvert::image);
    t.Field("isSelfAnimated", &UIColorInvert::isSelfAnimated);
    t.Field("randomDelay", &UIColorInvert::randomDelay);
    t.Field("blinkSpeed", &UIColorInvert::blinkSpeed);
    t.Field("isClickable", &UIColorInvert::isClickable);
    t.Field("value", &UIColorInvert::value);
    t.Op("Blink", &UIColorInvert::Blink);
}

void UIColorInvert::OnCreate() {
    if (!image) image = engine::Ref<engine::Image>(GetScript<engine::Image>());
    if (image) {
        // A private copy, so that the flash whitens this image only.
        auto* shared = image->materialAs<engine::Material>();
        // An image without a material starts from a new "UI" one.
        auto copy = shared ? std::make_unique<engine::Material>(*shared) : std::make_unique<engine::Material>("UI");
        material = engine::Ref<engine::Material>(engine::AssetDatabase::Current().Adopt(std::move(copy)));
        image->material = engine::Ref<engine::Asset>(material.get());
        // Equal values keep the first update from writing.
        value = oldValue = material->GetFloat("_OverrideWhite");
    } else {
        // material stays empty, so later flashes run but Write does nothing.
        engine::Log::Error("UIColorInvert on " + node().Path() + ": no image to flash");
    }
    if (isSelfAnimated) DrawNextTime();
}

void UIColorInvert::OnUpdate() {
    if (!isSelfAnimated) {
        // An animation or another script may drive value.
        if (value != oldValue) {
            oldValue = value;
            Write(value);
        }
    } else if (time < engine::Time::time()) {
        // The next time is drawn as the flash starts, so the delay includes the flash's own
        // length.
        DrawNextTime();
        Blink();
    }
}

void UIColorInvert::OnPointerDown(const engine::PointerEventData&) {
    if (!isClickable) return;
    DrawNextTime();
    Blink();
}

// At time 10 with delays of 2 to 4, the next flash falls between 12 and 14.
void UIColorInvert::DrawNextTime() { time = engine::Time::time() + engine::Random::Range(randomDelay.x, randomDelay.y); }

void UIColorInvert::Write(float v) {
    if (material) material->SetFloat("_OverrideWhite", v);
}

void UIColorInvert::Blink() {
    // The scheduler's routines outlive this script; they stop at once when it is gone.
    engine::Ref<UIColorInvert> self(this);
    // The flag is shared by condition and step; clearing it ends the rise. value is not reset, so
    // a new flash climbs from the amount the last one left.
    auto rising = std::make_shared<bool>(true);
    CoroutineActions::DoActionUntilConditionIsTrue(
        kFlashId, [rising] { return *rising; },
        [self, rising] {
            if (!self) {
                *rising = false;
                return;
            }
            self->value += engine::Time::deltaTime() * self->blinkSpeed;
            // The last step is clamped: at speed 6 and 0.02 s frames value goes to 0.96, then
            // 1.08, and is set to 1.
            if (self->value >= 1) {
                *rising = false;
                self->value = 1;
                self->Write(1);
                CoroutineActions::ExecuteAction(0.02f, [self] {
                    if (self) self->StartFall();
                });
            } else {
                self->Write(self->value);
            }
        });
}

void UIColorInvert::StartFall() {
    engine::Ref<UIColorInvert> self(this);
    auto falling = std::make_shared<bool>(true);
    CoroutineActions::DoActionUntilConditionIsTrue(
        kFlashId, [falling] { return *falling; },
        [self, falling] {
            if (!self) {
                *falling = false;
                return;
            }
            self->value -= engine::Time::deltaTime() * self->blinkSpeed;
            // Clamped like the rise: 0.04 minus 0.12 ends at 0.
            if (self->value <= 0) {
                *falling = false;
                self->value = 0;
                self->Write(0);
            } else {
                self->Write(self->value);
            }
        });
}
