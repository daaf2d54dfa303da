#include "engine/app/App.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/autoplay/LevelPreview.h"
#include "game/rewards/TimeManager.h"
#include "game/services/ShowAds.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/app/CommandLine.h"

// The page's ?autoplay=touch: the bot decides, but each of its presses and releases goes to the
// page as window.tapstory.advice (CSS pixels of the viewport) for a browser test to send back as
// a real touch event. It plays on the player's own save, as a person's touches do.
EM_JS(int, tapstory_touch_autoplay, (), { return new URLSearchParams(location.search).get("autoplay") === "touch" ? 1 : 0; });
EM_JS(void, tapstory_advise, (int down, double x, double y), {
    var c = document.getElementById("canvas");
    var r = c.getBoundingClientRect();
    var t = window.tapstory;
    t.advice = {
        seq : (t.advice ? t.advice.seq : 0) + 1,
        down : !!down,
        x : r.left + x * r.width / c.width,
        y : r.top + (c.height - y) * r.height / c.height
    };
});

void InstallTouchAutoplay(engine::AppHooks& hooks) {
    if (!tapstory_touch_autoplay()) return;
    hooks.onStarted.push_back([](engine::Engine&, const engine::CommandLine& cl) {
        AutoPlayer::Settings s;
        s.levelsOnly = cl.levelsOnly;
        s.relay = [](bool down, engine::Vec2 p) { tapstory_advise(down ? 1 : 0, p.x, p.y); };
        AutoPlayer::Start(s);
    });
}
#endif

int main(int argc, char** argv) {
    AutoPlayer::InstallHooks(engine::AppHooks::Get());
    TimeManager::InstallHooks(engine::AppHooks::Get());
    ShowAds::InstallHooks(engine::AppHooks::Get());
    LevelPreview::InstallHooks(engine::AppHooks::Get());
#ifdef __EMSCRIPTEN__
    InstallTouchAutoplay(engine::AppHooks::Get());
#endif
    return engine::RunApp(argc, argv);
}
