#include "engine/app/App.h"
#include "game/autoplay/AutoPlayer.h"

int main(int argc, char** argv) {
    AutoPlayer::InstallHooks(engine::AppHooks::Get());
    return engine::RunApp(argc, argv);
}
