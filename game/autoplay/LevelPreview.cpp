/*
 * Each drawn frame is compared with a record of the one before: game state, level node, active
 * mini-game, ending and settled panels. Every difference becomes a short event name, and the names
 * of one frame are joined so that it yields at most one picture. The hooks run in three stages:
 * configuration stores the start level and creates the preview, start-up checks the level against
 * the catalogue, and the after-frame hook does the comparing. The record must be updated on frames
 * without events too, or a later change would be missed or reported twice.
 */
#include "game/autoplay/LevelPreview.h"

#include <filesystem>
#include <fmt/format.h>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/app/App.h"
#include "engine/content/ContentError.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Screenshot.h"
#include "game/data/CacheUtil.h"
#include "game/data/MainData.h"
#include "game/flow/EditorDatabase.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/MiniGamesController.h"
#include "game/flow/MinigameBase.h"
#include "game/ui/UIManager.h"

namespace {

// Null unless a screenshots folder was given; the after-frame hook then does nothing.
std::unique_ptr<LevelPreview> g_preview;

const char* StateName(MainData::GameState s) {
    switch (s) {
        case MainData::GameState::TapToStartWindow:
            return "tap-to-start";
        case MainData::GameState::PlayingAnimation:
            return "playing-animation";
        case MainData::GameState::PlayingGame:
            return "playing";
        case MainData::GameState::LevelComplete:
            return "level-complete";
        case MainData::GameState::LevelFail:
            return "level-fail";
        case MainData::GameState::RewardRecieved:
            return "reward-received";
        case MainData::GameState::HoldInput:
            return "hold-input";
    }
    // Reached only by a value outside the cases above, so a picture still gets a usable name.
    return "state";
}

// Shown and settled: active, asked to show, its show animation played out.
template <typename P>
bool AtRest(const P& panel) {
    // A panel with no enabled animator, or one without the parameter, is judged by its activity
    // and content scale alone.
    engine::Node* root = panel.current.get();
    if (!root || !root->activeInHierarchy()) return false;
    engine::Animator* anim = panel.currentAnimator.get();
    if (anim && anim->isActiveAndEnabled() && anim->HasParameter("IsShow")) {
        if (!anim->GetBool("IsShow") || anim->IsInTransition()) return false;
        engine::AnimatorStateInfo info = anim->GetCurrentAnimatorStateInfo();
        // A normalized time of 1 is the end of one play-through. Looping and zero-length states
        // have no end to wait for, so they count as settled at once.
        if (!info.loop && info.length > 0 && info.normalizedTime < 1) return false;
    }
    // Content scaled to zero width is invisible even though its node is active, so it does not
    // count as shown.
    engine::Node* content = root->GetChild(0);
    return !content || content->transform.localScale().x != 0;
}

Level* CurrentLevel() {
    LevelManager* lm = LevelManager::Instance();
    return lm ? lm->currentLevel.get() : nullptr;
}

}  // namespace

std::string LevelPreview::FileName(int level, int step, uint64_t frame, const std::string& what) {
    // Level 3, step 2, frame 1234 and "playing" give level3-step2-frame001234-playing.png.
    return fmt::format("level{}-step{}-frame{:06}-{}.png", level, step, frame, what);
}

std::vector<std::string> LevelPreview::AfterFrame(engine::Engine& engine) {
    std::vector<std::string> events;
    MainData* data = MainData::Instance();
    Level* level = CurrentLevel();
    MiniGamesController* seq = level ? level->miniGamesController.get() : nullptr;
    MinigameBase* game = seq ? seq->currentMinigame() : nullptr;

    // -1 stands for no MainData. It is recorded without an event, so the first state seen
    // afterwards is reported even if it equals the earlier one.
    int state = data ? static_cast<int>(data->gameState) : -1;
    if (state != seen_.state && data) events.push_back(StateName(data->gameState));
    seen_.state = state;

    uint64_t levelId = level ? level->node().instanceId() : 0;
    // A rebuilt level has a new node id, so a restart counts as a new level. The step is reset
    // before the mini-game check below, so a mini-game starting in this same frame becomes step 1.
    if (levelId != seen_.level) {
        if (level) events.push_back("level-created");
        seen_.step = 0;
        seen_.ended = false;
    }
    seen_.level = levelId;

    // The added 1 keeps an active game apart from 0, which means none. A disabled game counts as
    // none, so enabling it again is a new start and a new step.
    uint64_t gameId = game && game->isActiveAndEnabled() ? game->node().instanceId() + 1 : 0;
    if (gameId != seen_.minigame && gameId) {
        events.push_back("minigame-" + game->TypeName());
        ++seen_.step;
    }
    seen_.minigame = gameId;

    // The sequence ran past its last mini-game: the level plays its ending.
    if (seq && !seen_.ended && seq->currentMinigameIndex >= static_cast<int>(seq->minigames.size())) {
        // Latched until the level id changes; otherwise each later frame with the index past the
        // end would report the ending again.
        seen_.ended = true;
        events.push_back(level->IsHappyEnd() ? "ending-happy" : "ending-sad");
    }

    // A panel counts once it was at rest in two frames running (a show asked for after this
    // frame's animation step is not yet on screen).
    if (UIManager* ui = UIManager::Instance()) {
        // Panels are matched between frames by their position in this walk, so k must advance for
        // each one, whatever its state.
        size_t k = 0;
        GeneratedUI::ForEachPanel(*ui, [&](auto& panel) {
            bool rest = AtRest(panel);
            if (prevAtRest_.size() <= k) {
                prevAtRest_.resize(k + 1, false);
                seen_.panels.resize(k + 1, false);
            }
            // At rest in frames 10 and 11, a panel is reported in frame 11 only; once it leaves
            // rest, it can be reported again.
            bool up = rest && prevAtRest_[k];
            if (up && !seen_.panels[k]) {
                std::string name = panel.current ? panel.current->name() : "panel";
                events.push_back((name.find("Chooser") != std::string::npos ? "question-" : "panel-") + name);
            }
            seen_.panels[k] = up;
            prevAtRest_[k] = rest;
            ++k;
        });
    }
    if (events.empty()) return {};

    // currentLevel counts from 0 while file names count from 1; a 0 in the name means there was no
    // MainData.
    const int levelNumber = data ? data->currentLevel + 1 : 0;
    const int step = seen_.step;
    std::string what;
    for (auto& e : events) what += (what.empty() ? "" : "+") + e;
    std::string name = FileName(levelNumber, step, engine.time().frameCount, what);
    std::string error;
    // A failed save is logged and the game goes on; only saved pictures enter written_.
    if (engine::Screenshot::Save((std::filesystem::path(dir_) / name).string(), &error)) written_.push_back(name);
    else engine::Log::Error("--screenshots: " + name + ": " + error);
    return {name};
}

void LevelPreview::InstallHooks(engine::AppHooks& hooks) {
    hooks.onConfigured.push_back([](engine::Engine&, const engine::CommandLine& cl) {
        // The stored level counts from 0: --level 3 stores 2.
        if (cl.level) CacheUtil::Set("currentLevel", *cl.level - 1);
        // Dropped before the early return, so a preview from an earlier configuration cannot
        // outlive a run without the option.
        g_preview.reset();
        if (cl.screenshotsDir.empty()) return;
        std::error_code ec;
        std::filesystem::create_directories(cl.screenshotsDir, ec);
        if (ec) throw engine::ContentError({"--screenshots: cannot make the folder " + cl.screenshotsDir + ": " + ec.message()});
        g_preview = std::make_unique<LevelPreview>(cl.screenshotsDir);
    });
    hooks.onStarted.push_back([](engine::Engine&, const engine::CommandLine& cl) {
        if (!cl.level) return;
        EditorDatabase* db = EditorDatabase::Instance();
        // A missing database counts as an empty catalogue, so any positive level is then refused.
        // A level equal to the count is the last valid one.
        const int count = db ? static_cast<int>(db->levelDatas.size()) : 0;
        if (*cl.level > count)
            throw engine::ContentError(
                {fmt::format("--level {}: the catalogue lists {} level{}", *cl.level, count, count == 1 ? "" : "s")});
    });
    hooks.afterFrame.push_back([](engine::Engine& engine, const engine::CommandLine&) {
        if (g_preview) g_preview->AfterFrame(engine);
    });
}
