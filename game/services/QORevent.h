/*
 * Maps each app event to the text that is sent for it. The lookup is a switch usable at compile
 * time, and the views it returns point at string literals, so they stay valid for the whole run. A
 * new enumerator needs its own case there.
 */
#pragma once
// App-event names of the social sender; the name sent is the member's name.
#include <string_view>

enum class QORevent {
    game_start = 0,
    game_end = 1,
    game_end_endless = 2,
    game_end_levels = 3,
    level_complete = 4,
    interstitial_shown = 5,
    rewarded_shown = 6,
    banner_shown = 7,
    skin_bought = 8,
    player_died = 9,
};

constexpr std::string_view QOReventName(QORevent e) {
    switch (e) {
        case QORevent::game_start: return "game_start";
        case QORevent::game_end: return "game_end";
        case QORevent::game_end_endless: return "game_end_endless";
        case QORevent::game_end_levels: return "game_end_levels";
        case QORevent::level_complete: return "level_complete";
        case QORevent::interstitial_shown: return "interstitial_shown";
        case QORevent::rewarded_shown: return "rewarded_shown";
        case QORevent::banner_shown: return "banner_shown";
        case QORevent::skin_bought: return "skin_bought";
        case QORevent::player_died: return "player_died";
    }
    // A value without a case ends here: static_cast<QORevent>(10) gives "unknown".
    return "unknown";
}
