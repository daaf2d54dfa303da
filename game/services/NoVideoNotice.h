#pragma once
// "NO VIDEO AVAILABLE" over the screen for `seconds` of game time, when a rewarded advert was
// asked for and none can be shown, so a press is never met with nothing. It takes no input.
#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"

class NoVideoNotice : public engine::Script {
    ENGINE_SCRIPT(NoVideoNotice)
public:
    static constexpr const char* kTemplate = "templates/ads/no_video_notice.json";
    float seconds = 2;

    // Shows the notice, or keeps the one on screen up for another `seconds`.
    static void Show();
    static NoVideoNotice* Current();

    void OnUpdate() override;
    static void Describe(engine::TypeBuilder<NoVideoNotice>& t);

private:
    float left_ = -1;
};
