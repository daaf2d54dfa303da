/*
 * Installs the hooks of four game classes into the engine's one shared AppHooks object, then hands
 * control to RunApp, whose result becomes the exit code.
 */
#include "engine/app/App.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/autoplay/LevelPreview.h"
#include "game/rewards/TimeManager.h"
#include "game/services/ShowAds.h"

int main(int argc, char** argv) {
    AutoPlayer::InstallHooks(engine::AppHooks::Get());
    TimeManager::InstallHooks(engine::AppHooks::Get());
    ShowAds::InstallHooks(engine::AppHooks::Get());
    LevelPreview::InstallHooks(engine::AppHooks::Get());
    return engine::RunApp(argc, argv);
}
