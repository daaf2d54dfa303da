/*
 * Polls the counter each frame and compares formatted amounts, so a change too small to alter the
 * displayed text makes no sound.
 */
#include "game/fx/CountingSound.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Time.h"
#include "game/data/CacheUtil.h"
#include "game/ui/GenericUI.h"

ENGINE_REGISTER_SCRIPT(CountingSound)

void CountingSound::Describe(engine::TypeBuilder<CountingSound>& t) {
    t.Field("counter", &CountingSound::counter);
    t.Field("sound", &CountingSound::sound);
    t.Field("interval", &CountingSound::interval).Range(0, 10);
}

void CountingSound::OnUpdate() {
    if (!counter) return;
    sinceTick_ += engine::Time::deltaTime();
    const double value = counter->currentValue;
    const std::string text = GenericUI::FormatMoney(value);
    if (!settled_) {
        // Silent until the displayed amount first matches the cached balance under the counter's
        // valueName.
        settled_ = text == GenericUI::FormatMoney(CacheUtil::Get(counter->valueName, 0.0));
        shown_ = value;
        shownText_ = text;
        return;
    }
    if (text == shownText_) return;
    const bool up = value > shown_;
    shown_ = value;
    shownText_ = text;
    // The new amount is already stored, so a rise within the interval is dropped, not played
    // later.
    if (!up || sinceTick_ < interval || !sound) return;
    sinceTick_ = 0;
    sound->Play();
}
