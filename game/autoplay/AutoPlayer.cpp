/*
 * Plays the game without a person, by pressing the pointer where a player would. Each late update
 * first folds the visible state of the level, mini-game and panels into a signature; a change in
 * it feeds the stall watchdog and tells the bot that its last tap took effect. Control then passes
 * through the pending press or release and the check of a finished level before a new tap is
 * chosen, so one action is settled before the next begins. Finished levels become result lines,
 * and the application hooks start the bot and end the run when it is done or stalled.
 */
#include "game/autoplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/app/App.h"
#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/data/MainData.h"
#include "game/fx/CameraMover.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/MiniGamesController.h"
#include "game/flow/MinigameBase.h"
#include "game/minigames/ChooserMiniGame.h"
#include "game/minigames/CutMinigame.h"
#include "game/minigames/FingerController.h"
#include "game/minigames/FingersMinigame.h"
#include "game/minigames/HandAnimatorController.h"
#include "game/minigames/PushMinigame.h"
#include "game/rewards/RouletteGame.h"
#include "game/rewards/TimeGiftPanel.h"
#include "game/rewards/UpgradeSystem.h"
#include "game/services/ShowAds.h"
#include "game/ui/ButtonOutlook.h"
#include "game/ui/NodeActivator.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIRaycaster.h"

ENGINE_REGISTER_SCRIPT(AutoPlayer)

namespace {

// The bot that the isDone hook asks about. It is cleared on engine reset, so a later run does not
// see the player of the earlier one.
engine::Ref<AutoPlayer> g_current;
ENGINE_ON_RESET({ g_current = nullptr; });

// Places of the panels in GeneratedUI::ForEachPanel order.
enum PanelIndex {
    // The values are positions in the enumeration, not free identifiers: Observe counts panels in
    // the same order and stores their flags under these numbers. Reordering or inserting a panel
    // there means changing them here too.
    kSideButtons = 0,
    kTapToStart = 2,
    kLevelReward = 3,
    kLevelLose = 4,
    kUpgrades = 6,
    kCut = 7,
    kFingers = 8,
    kPush = 9,
    kMarriage = 10,
    kPregnancy = 11,
    // Bounds the writes into rawUp_. Panels beyond this count still enter the signature but get no
    // flag.
    kPanelCount = 12,
};

// How long a tap may go without any visible effect before the bot tries again.
constexpr double kTapEffectWait = 2.0;
// How long a finished level's tap may take to show its result (the restart debounce is 1 s).
constexpr double kFinishWait = 3.0;
// Added to kFinishWait when the tripled reward is tapped, so that tap gets 3 + 15 = 18 s before it
// is tried again, against 3 s for the plain one.
constexpr double kAdvertWait = 15.0;
// Longest wait for the hand to settle after a wrong finger.
constexpr double kHandSettleWait = 3.0;

// Null also covers an animator that is disabled or has no "IsShow" parameter. Callers then judge
// the panel by its content's scale instead of reading a flag that means nothing there.
engine::Animator* PanelAnimator(const engine::Ref<engine::Animator>& a) {
    engine::Animator* anim = a.get();
    return anim && anim->isActiveAndEnabled() && anim->HasParameter("IsShow") ? anim : nullptr;
}

// Shown and at rest: asked to show, its show animation played out, its content not collapsed.
template <typename P>
bool PanelAtRest(const P& panel) {
    engine::Node* root = panel.current.get();
    if (!root || !root->activeInHierarchy()) return false;
    if (engine::Animator* anim = PanelAnimator(panel.currentAnimator)) {
        if (!anim->GetBool("IsShow") || anim->IsInTransition()) return false;
        // A one-shot show animation is still running below a normalized time of 1. Looping states
        // and states of zero length have no end to wait for, so they pass.
        engine::AnimatorStateInfo info = anim->GetCurrentAnimatorStateInfo();
        if (!info.loop && info.length > 0 && info.normalizedTime < 1) return false;
    }
    // The first child is taken as the content, and an x scale of 0 means collapsed. A panel
    // without children counts as at rest.
    engine::Node* content = root->GetChild(0);
    return !content || content->transform.localScale().x != 0;
}

// Asked to show (or not collapsed, for a panel without a controller), settled or not.
template <typename P>
bool PanelAsked(const P& panel) {
    if (engine::Animator* anim = PanelAnimator(panel.currentAnimator)) return anim->GetBool("IsShow");
    engine::Node* content = panel.current ? panel.current->GetChild(0) : nullptr;
    return content && content->transform.localScale().x != 0;
}

// A node counts as lying under itself, so a button whose own graphic is hit passes as well as one
// hit through its label. A null node gives false.
bool IsUnder(const engine::Node* n, const engine::Node* ancestor) {
    for (; n; n = n->parent())
        if (n == ancestor) return true;
    return false;
}

// The right and bottom limits are exclusive: on a screen 1080 wide, x = 1079.5 is on screen and x
// = 1080 is not.
bool OnScreen(engine::Vec2 p) {
    auto& e = engine::Engine::Current();
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(e.screenWidth()) && p.y < static_cast<float>(e.screenHeight());
}

// The centre of a button a person could tap now: active, interactable, with area on screen and
// the top-most thing the UI ray cast finds there.
bool ButtonTapPoint(engine::Button* b, engine::Vec2& out) {
    if (!b || !b->node().activeInHierarchy() || !b->IsInteractable()) return false;
    auto* rt = b->node().GetScript<engine::RectTransform>();
    if (!rt || !rt->hasArea()) return false;
    engine::Vec2 c = rt->screenRect().center();
    if (!OnScreen(c)) return false;
    auto* events = engine::PointerEventSystem::Current();
    // The hit must be the button itself or something below it. If another panel covers the centre,
    // the tap would go to that panel, so the button counts as out of reach; the same holds when
    // there is no event system. The output is written only on success.
    engine::Graphic* top = events ? events->RaycastTop(c) : nullptr;
    if (!top || !IsUnder(&top->node(), &b->node())) return false;
    out = c;
    return true;
}

// A screen point whose ray hits this finger's collider first, if any: the collider's world
// centre through the main camera, else points nearer its middle.
bool FingerTapPoint(FingerController& finger, engine::Camera& cam, engine::Vec2& out) {
    auto* collider = finger.node().GetScript<engine::Collider>();
    if (!collider || !collider->isActiveAndEnabled()) return false;
    const engine::Bounds& b = collider->bounds();
    // The extra points lie 40% of the way from the centre to each face: with a half-size of 1 they
    // are 0.4 off the centre along one axis. They help when the centre is hidden but part of the
    // finger is still in view.
    const engine::Vec3 c = b.center(), e = b.extents() * 0.4f;
    const engine::Vec3 offsets[] = {{0, 0, 0}, {e.x, 0, 0}, {-e.x, 0, 0}, {0, e.y, 0}, {0, -e.y, 0}, {0, 0, e.z}, {0, 0, -e.z}};
    for (const engine::Vec3& o : offsets) {
        engine::Vec3 s = cam.WorldToScreenPoint(c + o);
        engine::Vec2 p{s.x, s.y};
        // Points behind the camera, off the screen or under a widget are skipped, since a press
        // there would not reach the finger.
        if (s.z <= 0 || !OnScreen(p) || UIRaycaster::IsRaycastedUIAt(p)) continue;
        auto hit = engine::Physics::Raycast(cam.ScreenPointToRay(p));
        // Being hit is not enough; the nearest collider has to be this finger's own. When a
        // neighbour stands in front, the next offset is tried.
        if (hit && hit->node() == &finger.node()) {
            out = p;
            return true;
        }
    }
    return false;
}

// The first button below `root` whose scene-bound click calls `op` on a script of type T.
template <typename T>
engine::Button* ButtonCalling(engine::Node* root, const std::string& op) {
    if (!root) return nullptr;
    for (engine::Button* b : root->GetScriptsInChildren<engine::Button>(true))
        for (const engine::PersistentCall& c : b->onClick.persistent)
            if (c.op == op && dynamic_cast<T*>(c.target.get())) return b;
    return nullptr;
}

std::string StateName(MainData::GameState s) {
    switch (s) {
        case MainData::GameState::TapToStartWindow:
            return "TapToStartWindow";
        case MainData::GameState::PlayingAnimation:
            return "PlayingAnimation";
        case MainData::GameState::PlayingGame:
            return "PlayingGame";
        case MainData::GameState::LevelComplete:
            return "LevelComplete";
        case MainData::GameState::LevelFail:
            return "LevelFail";
        case MainData::GameState::RewardRecieved:
            return "RewardRecieved";
        case MainData::GameState::HoldInput:
            return "HoldInput";
    }
    // Reached when the value matches none of the listed states, so log and failure texts still
    // have something to print.
    return "unknown";
}

Level* CurrentLevel() {
    LevelManager* lm = LevelManager::Instance();
    return lm ? lm->currentLevel.get() : nullptr;
}

// The level's fingers on active nodes, in hierarchy order; the game keeps them listed, so the
// bot does not search the level each frame.
std::vector<FingerController*> LiveFingers(Level& level, FingersMinigame* game) {
    // Without a fingers mini-game there is no kept list, so the level's hierarchy is searched
    // instead.
    if (!game) return level.node().GetScriptsInChildren<FingerController>();
    std::vector<FingerController*> out;
    for (const auto& r : game->FingerControllers())
        if (FingerController* f = r.get(); f && f->node().activeInHierarchy()) out.push_back(f);
    return out;
}

}  // namespace

// The match is exact and case-sensitive: "Right" gives no value. InstallHooks turns that into
// Answer::Right.
std::optional<AutoPlayer::Answer> AutoPlayer::ParseAnswer(const std::string& text) {
    if (text == "right") return Answer::Right;
    if (text == "wrong") return Answer::Wrong;
    if (text == "random") return Answer::Random;
    return std::nullopt;
}

AutoPlayer* AutoPlayer::Start(const Settings& settings) {
    auto& engine = engine::Engine::Current();
    // The scene takes ownership of the node; the bot keeps only plain pointers and a Ref to what
    // it added. DontDestroyOnLoad lets it outlive a scene change.
    engine::Node* node = engine.AddToScene(std::make_unique<engine::Node>("AutoPlayer"));
    engine.DontDestroyOnLoad(*node);
    auto* player = node->AddScript<AutoPlayer>();
    player->settings = settings;
    // The stall clock starts here, so time spent before the bot existed does not count against it.
    player->lastProgress_ = engine::Time::timeAsDouble();
    g_current = player;
    return player;
}

// Joins the bot to the application's life: the first hook creates it when autoplay was asked for,
// the second is polled for the end of the run. Without a bot the second answers false and leaves
// the run alone.
void AutoPlayer::InstallHooks(engine::AppHooks& hooks) {
    hooks.onStarted.push_back([](engine::Engine&, const engine::CommandLine& cl) {
        if (!cl.autoplay) return;
        Settings s;
        s.levels = cl.levels.value_or(0);
        s.answer = ParseAnswer(cl.answer).value_or(Answer::Right);
        s.levelsOnly = cl.levelsOnly;
        // With an advert provider present, Decide goes for the tripled reward; without one it
        // takes the plain reward.
        s.watchAdverts = ShowAds::Provider() != nullptr;
        Start(s);
    });
    // A stalled bot ends the run through the shell's failure path: one line, exit code 1.
    hooks.isDone.push_back([] {
        AutoPlayer* p = g_current.get();
        if (!p) return false;
        // Failure is tested before done, so a stalled bot is reported as an error and not as a
        // normal end.
        if (p->failed()) throw std::runtime_error(p->failure());
        return p->done();
    });
}

// Lets go of a pointer that is still down, since no later update of a disabled bot would release
// it.
void AutoPlayer::OnDisable() {
    if (held_) Release();
}

// One step of the bot, with at most one press or release. The early returns form an order:
// watchdog, relayed action, due release, level result, held cut, wait for the last tap, new
// decision. Moving a later step forward could start a tap while another is still in flight.
void AutoPlayer::OnLateUpdate() {
    if (done() || failed()) return;
    const double now = engine::Time::timeAsDouble();
    Observe(now);
    // Observe has already run, so a change in this very frame sets lastProgress_ to now and the
    // difference is 0. The watchdog also sits before the relay wait, so a relayed action that
    // never lands still ends the run.
    if (now - lastProgress_ >= settings.stallSeconds) {
        // The pointer is released before failing, because the check at the top stops all further
        // work once the bot has failed.
        if (held_) Release();
        Fail(fmt::format("no progress for {} s of game time, waiting for {}", settings.stallSeconds, waitingFor_));
        return;
    }
    // A relayed action has landed once the pointer shows it: held after a press, up after a release.
    if (relayed_) {
        if (engine::Input::GetMouseButton(0) != held_) return;
        relayed_ = false;
    }
    // The release comes in a later update than the press, so the game sees the button down in
    // between. No new decision is made in the same step.
    if (releaseNext_) {
        releaseNext_ = false;
        Release();
        return;
    }
    ConfirmPending(now);
    // Confirming a result can add the last wanted level line, so the end is checked again before
    // another tap is chosen.
    if (done()) return;

    UIManager* ui = UIManager::Instance();
    if (!ui) {
        waitingFor_ = "a UI manager";
        return;
    }
    if (held_) {
        // Holding through the cut: let go once it is through (or it is gone).
        auto* cut = dynamic_cast<CutMinigame*>(holdingCut_.get());
        // A normal tap has been released above by now, so a pointer still held here belongs to a
        // cut. If the mini-game was destroyed or switched off, the hold ends as well.
        if (!cut || !cut->isActiveAndEnabled() || cut->t >= 1) Release();
        return;
    }
    // A tap's effect shows within two frames; until then (or until the wait runs out) hold off.
    if (signature_ == actedOn_ && now < actedUntil_) return;
    // A tapped level ending blocks new decisions even when the signature has changed, until
    // ConfirmPending sees the result or its deadline passes.
    if (hasPending_) return;
    Decide(*ui, now);
}

// Everything whose change counts as progress, for the watchdog and for waiting on a tap.
void AutoPlayer::Observe(double now) {
    std::vector<double> sig;
    sig.reserve(64);
    if (MainData* data = MainData::Instance()) {
        sig.push_back(static_cast<double>(data->gameState));
        sig.push_back(data->money);
        sig.push_back(data->currentLevel);
    }
    Level* level = CurrentLevel();
    // The node's id tells a rebuilt level from the old one even when its number is the same, as
    // after a restart. 0 stands for no level.
    sig.push_back(level ? static_cast<double>(level->node().instanceId()) : 0);
    if (level && level->miniGamesController) {
        MiniGamesController& seq = *level->miniGamesController;
        sig.push_back(seq.currentMinigameIndex);
        if (MinigameBase* game = seq.currentMinigame()) {
            sig.push_back(game->isActiveAndEnabled() ? 1 : 0);
            // The cut's own progress is included, so a long hold that moves forward does not look
            // like a stall.
            if (auto* cut = dynamic_cast<CutMinigame*>(game)) sig.push_back(cut->t);
            if (auto* fingers = dynamic_cast<FingersMinigame*>(game)) {
                sig.push_back(fingers->isCatchRaycast ? 1 : 0);
                int opened = 0;
                for (FingerController* f : LiveFingers(*level, fingers))
                    if (f->IsOpened()) ++opened;
                sig.push_back(opened);
            }
        }
    }
    // Last frame's flags are saved before the new ones are cleared. With no UI manager the new
    // flags stay false, so stale panels do not look ready.
    std::copy(std::begin(rawUp_), std::end(rawUp_), std::begin(prevUp_));
    std::fill(std::begin(rawUp_), std::end(rawUp_), false);
    if (UIManager* ui = UIManager::Instance()) {
        int k = 0;
        GeneratedUI::ForEachPanel(*ui, [&](auto& panel) {
            if (k < kPanelCount) {
                rawUp_[k] = PanelAtRest(panel);
                sig.push_back(rawUp_[k] ? 1 : 0);
            }
            ++k;
            engine::Node* root = panel.current.get();
            sig.push_back(root && root->activeInHierarchy() ? 1 : 0);
            if (engine::Animator* anim = PanelAnimator(panel.currentAnimator)) sig.push_back(anim->GetBool("IsShow") ? 1 : 0);
            // Whether it is collapsed, not its scale: a looping panel animation is no progress.
            engine::Node* content = root ? root->GetChild(0) : nullptr;
            if (content) sig.push_back(content->transform.localScale().x != 0 ? 1 : 0);
        });
        engine::Button* reward = ui->levelRewardPanel.levelRewardButton.get();
        // The button can appear after its panel is already up, and that has to count as a change
        // as well.
        sig.push_back(reward && reward->node().activeInHierarchy() ? 1 : 0);
    }
    sig.push_back(static_cast<double>(lines_.size()));
    // The first call has nothing to compare with and counts as progress.
    if (!started_ || sig != signature_) lastProgress_ = now;
    started_ = true;
    signature_ = std::move(sig);
}

// Checks whether the reward or restart tap really ended the level. The line is reported only after
// the game shows the result, so a tap that missed is not counted as a finished level.
void AutoPlayer::ConfirmPending(double now) {
    if (!hasPending_) return;
    MainData* data = MainData::Instance();
    if (pending_.ending == Ending::Happy) {
        // Paid and advanced: the stored level number went past the finished one, or, at the top
        // number where it cannot, the next level was built and the panel is gone (and an advert
        // for the tripled reward has run to its end and paid).
        Level* level = CurrentLevel();
        UIManager* ui = UIManager::Instance();
        // A level with another id alone is not enough; the reward panel must also have been asked
        // to hide, which rules out a level swapped while the reward is still open.
        const bool rebuilt = level && level->node().instanceId() != pending_.levelId && ui && !PanelAsked(ui->levelRewardPanel);
        // The pending number is one above the stored value at the time of the tap. Stored 4 gives
        // level 5, and the result is confirmed once the stored value reaches 5. While an advert is
        // showing, confirmation waits.
        if (data && (data->currentLevel >= pending_.levelNumber || rebuilt) && !ShowAds::IsShowingAdvert()) {
            hasPending_ = false;
            Finish(Ending::Happy, pending_.levelNumber);
            return;
        }
    } else {
        // Rebuilt: a new level node exists and the lose panel is gone.
        Level* level = CurrentLevel();
        UIManager* ui = UIManager::Instance();
        // A restart does not raise the level number, so the new node and the hidden panel are the
        // evidence. With no UI manager the new node alone decides.
        const bool loseShown = ui && PanelAsked(ui->levelLosePanel);
        if (level && level->node().instanceId() != pending_.levelId && !loseShown) {
            hasPending_ = false;
            Finish(Ending::Sad, pending_.levelNumber);
            return;
        }
    }
    // Dropping the pending ending lets Decide tap again, in this same update if the panel is still
    // up.
    if (now >= pending_.deadline) {
        DLOG("the {} tap showed no result; trying again", pending_.ending == Ending::Happy ? "reward" : "restart");
        hasPending_ = false;
    }
}

// Chooses the next tap from what is on screen, most urgent first, and records in waitingFor_ what
// is missing so a stall can be explained. It keeps no plan of its own between calls: when a button
// cannot be tapped yet, it returns and looks afresh in a later update.
void AutoPlayer::Decide(UIManager& ui, double now) {
    MainData* data = MainData::Instance();
    // The stored level counts from zero and people count from one, so a stored 0 is reported as
    // level 1.
    const int levelNumber = data ? data->currentLevel + 1 : 0;
    Level* level = CurrentLevel();

    // Endings first: their panels cover the level.
    if (Up(kLevelLose)) {
        waitingFor_ = "the lose panel's restart button";
        // The ending becomes pending only if the tap was really made; otherwise the next update
        // tries the button again.
        if (TapButton(ui.levelLosePanel.levelLoseRestartButton, now, "restart")) {
            hasPending_ = true;
            pending_ = {Ending::Sad, levelNumber, level ? level->node().instanceId() : 0, now + kFinishWait};
        }
        return;
    }
    if (Up(kLevelReward)) {
        // The title is remembered so the panel is logged once and not on each update it stays
        // open.
        if (engine::Text* title = ui.levelRewardPanel.levelRewardTitleText.get(); title && title->text != seenRewardTitle_) {
            seenRewardTitle_ = title->text;
            engine::Text* money = ui.levelRewardPanel.levelRewardMoneyText.get();
            DLOG("reward panel \"{0}\", reward \"{1}\"", title->text, money ? money->text : std::string());
        }
        const bool tripled = settings.watchAdverts;
        waitingFor_ = tripled ? "the tripled reward button" : "the plain reward button";
        if (TapButton(tripled ? ui.levelRewardPanel.levelRewardX3Button : ui.levelRewardPanel.levelRewardButton, now, "reward")) {
            hasPending_ = true;
            // The advert runs for some seconds before it pays.
            pending_ = {Ending::Happy, levelNumber, level ? level->node().instanceId() : 0, now + kFinishWait + (tripled ? kAdvertWait : 0)};
        }
        return;
    }
    // Forgotten once the panel is gone, so the next reward is logged even if it has the same
    // title.
    seenRewardTitle_.clear();
    // On the start screen the order is upgrades, then roulette and gifts, then play. A step that
    // returns true is still busy and holds back the start of the level.
    if (Up(kTapToStart) && shopping_ && Shop(ui, now)) return;
    if (Up(kTapToStart) && !settings.levelsOnly && CollectRewards(ui, now)) return;
    if (Up(kTapToStart)) {
        waitingFor_ = "the tap-to-start button";
        TapButton(ui.tapToStartPanel.tapToPlayButton, now, "tap to start");
        return;
    }
    if (!data || !data->IsPlaying()) {
        waitingFor_ = "a playing game state (now " + (data ? StateName(data->gameState) : std::string("no MainData")) + ")";
        return;
    }
    if (!level || !level->miniGamesController) {
        waitingFor_ = "a level";
        return;
    }
    MinigameBase* game = level->miniGamesController->currentMinigame();
    if (!game || !game->isActiveAndEnabled()) {
        waitingFor_ =
            fmt::format("mini-game {} of level {} (or its ending)", level->miniGamesController->currentMinigameIndex + 1, levelNumber);
        return;
    }
    DecideMinigame(ui, *game, now);
}

// Finds the mini-game by its type and gives the input it needs, once its panel is ready. True
// means a press was made; false means the bot is still waiting or the game needs no input.
bool AutoPlayer::DecideMinigame(UIManager& ui, MinigameBase& game, double now) {
    if (auto* cut = dynamic_cast<CutMinigame*>(&game)) {
        waitingFor_ = "the cut panel";
        if (cut->t >= 1 || !Up(kCut)) return false;
        // Press is used instead of Tap, so no release is scheduled and the pointer stays down.
        // OnLateUpdate lets go when the remembered cut reaches t = 1.
        Press(FreePoint());
        holdingCut_ = cut;
        waitingFor_ = "the cut to go through";
        DLOG("hold to cut at ({0}, {1})", pointer_.x, pointer_.y);
        return true;
    }
    if (auto* fingers = dynamic_cast<FingersMinigame*>(&game)) {
        waitingFor_ = "the fingers mini-game to catch taps";
        if (!fingers->isCatchRaycast || !Up(kFingers)) return false;
        waitingFor_ = "a finger to tap";
        return TapFinger(now);
    }
    if (dynamic_cast<PushMinigame*>(&game)) {
        waitingFor_ = "the push panel";
        if (!Up(kPush)) return false;
        // One push per call. The next follows when the signature changes or, if nothing is seen to
        // happen, after the 2 s tap wait.
        Tap(FreePoint(), now, "push");
        return true;
    }
    if (auto* chooser = dynamic_cast<ChooserMiniGame*>(&game)) {
        const bool marriage = chooser->chooserType == ChooserMiniGame::ChooserType::MARRIAGE;
        waitingFor_ = marriage ? "the marriage chooser panel" : "the pregnancy chooser panel";
        if (!Up(marriage ? kMarriage : kPregnancy)) return false;
        // Waits for the view to stop moving, although the panel may already be up.
        if (!CameraArrived()) {
            waitingFor_ = "the camera to arrive at the chooser's view";
            return false;
        }
        // The answer is drawn once per chooser and kept, so a random choice does not flip between
        // retries of the same question.
        if (chooser->instanceId() != chooserId_) {
            chooserId_ = chooser->instanceId();
            chooserRight_ = AnswerIsRight();
        }
        const auto& correct = marriage ? ui.marriageChooserMinigamePanel.correctButton : ui.pregnancyChooserMinigamePanel.correctButton;
        const auto& wrong = marriage ? ui.marriageChooserMinigamePanel.uncorrectButton : ui.pregnancyChooserMinigamePanel.uncorrectButton;
        return TapButton(chooserRight_ ? correct : wrong, now, chooserRight_ ? "right answer" : "wrong answer");
    }
    // The tongue and any mini-game without input play by themselves.
    waitingFor_ = fmt::format("mini-game {} to play out", game.node().name());
    return false;
}

// Runs one visit to the upgrades panel over several updates: open it, buy at most one upgrade,
// close it. True keeps the start of the level waiting; false means the visit is over or
// impossible, and shopping_ is then off until the next happy ending.
bool AutoPlayer::Shop(UIManager& ui, double now) {
    UpgradeSystem* upgrades = UpgradeSystem::Instance();
    engine::Button* open = ButtonCalling<UpgradeSystem>(ui.sideBoostButtonPanel.current.get(), "ShowPanel");
    engine::Button* close = ButtonCalling<UpgradeSystem>(ui.upgradesPanel.current.get(), "HidePanel");
    if (!upgrades || !open || !close) {
        DLOG("no upgrades to shop: {0}", !upgrades ? "no UpgradeSystem" : !open ? "no side button opens the panel" : "no close button");
        shopping_ = false;
        return false;
    }
    const bool asked = PanelAsked(ui.upgradesPanel);
    // The visit ends when the panel is no longer asked to show, not when the close button is
    // tapped, so a lost tap is repeated.
    if (shopDone_) {
        if (!asked) {
            shopping_ = false;
            return false;
        }
        waitingFor_ = "the upgrades panel's close button";
        TapButton(engine::Ref<engine::Button>(close), now, "close upgrades");
        return true;
    }
    if (!Up(kUpgrades)) {
        waitingFor_ = asked ? "the upgrades panel to open" : "the side button of the upgrades panel";
        // The side button is tapped only while the panel has not been asked for. During the
        // opening animation the bot just waits.
        if (!asked && Up(kSideButtons)) TapButton(engine::Ref<engine::Button>(open), now, "open upgrades");
        return true;
    }
    // What a person sees: each button's look says whether it can be bought; the cheapest wins.
    const engine::Ref<engine::Button>* buttons[] = {&ui.upgradesPanel.amountUpgradeButton, &ui.upgradesPanel.moveUpgradeButton,
                                                    &ui.upgradesPanel.earningsUpgradeButton};
    const auto& p = ui.upgradesPanel;
    if (!shopSeen_) {
        shopSeen_ = true;
        auto caption = [](const engine::Ref<engine::Text>& t) { return t ? t->text : std::string("-"); };
        auto look = [](const engine::Ref<engine::Button>& b) {
            ButtonOutlook* o = b ? b->GetScript<ButtonOutlook>() : nullptr;
            return o ? o->currentOutlookId : -1;
        };
        DLOG("upgrades panel: {0} / {1} / {2}, looks {3} {4} {5}", caption(p.amountUpgradeLevelText), caption(p.moveUpgradeLevelText),
             caption(p.earningsUpgradeLevelText), look(p.amountUpgradeButton), look(p.moveUpgradeButton), look(p.earningsUpgradeButton));
    }
    int best = -1;
    double bestPrice = 0;
    // The index doubles as the UpgradeType value, so the order of the buttons array must match
    // that enum, or the price of one upgrade would be compared for another's button.
    for (int i = 0; i < 3; ++i) {
        engine::Button* b = buttons[i]->get();
        ButtonOutlook* outlook = b ? b->GetScript<ButtonOutlook>() : nullptr;
        // Outlook id 0 is the look that can be bought. A button without a ButtonOutlook is left
        // out because its look cannot be judged.
        if (!outlook || outlook->currentOutlookId != 0 || !b->IsInteractable()) continue;
        const double price = upgrades->GetUpgradeCost(static_cast<UpgradeType>(i));
        // On equal prices the earlier button stays: 50, 30, 30 picks index 1. The comma joins both
        // assignments under the one condition.
        if (best < 0 || price < bestPrice) best = i, bestPrice = price;
    }
    // Set before the tap, so a visit makes one attempt at buying whether or not it lands. The
    // following updates close the panel.
    shopDone_ = true;
    if (best >= 0 &&
        TapButton(*buttons[best], now, fmt::format("buy {0} for {1}", UpgradeTypeName(static_cast<UpgradeType>(best)), bestPrice)))
        return true;
    DLOG("nothing to buy");
    // Still true with nothing bought, since the panel is open and has to be closed first.
    return true;
}

namespace {
// The panel a widget lies in that content opens and closes (the nearest NodeActivator above it).
engine::Node* SwitchedPanelOf(engine::Node* n) {
    for (; n; n = n->parent())
        if (n->GetScript<NodeActivator>()) return n;
    return nullptr;
}
bool Shown(const engine::Ref<engine::Button>& b) { return b && b->node().activeInHierarchy(); }
}  // namespace

// Collects what is free on the start screen, the roulette first and then the timed gifts, one tap
// per call. True means a reward panel is open or a tap was made, so play must wait; false means
// nothing is left to collect now.
bool AutoPlayer::CollectRewards(UIManager& ui, double now) {
    RouletteGame* rg = RouletteGame::Instance();
    if (rg && rg->spinButton) {
        auto& win = ui.rouletteWinPanel;
        engine::Node* wheel = SwitchedPanelOf(&rg->spinButton->node());
        // The win panel comes before the wheel, so when both are active the reward is taken before
        // another spin or a close.
        if (PanelAsked(win)) {
            waitingFor_ = "the roulette win panel's take button";
            if (Shown(win.rouletteTakeRewardButton)) TapButton(win.rouletteTakeRewardButton, now, "take the roulette reward");
            return true;
        }
        if (rg->isSpinning) {
            waitingFor_ = "the wheel to stop";
            return true;
        }
        if (wheel && wheel->activeInHierarchy()) {
            if (rg->CanSpin()) {
                waitingFor_ = "the spin button";
                TapButton(rg->spinButton, now, "spin");
            } else {
                waitingFor_ = "the wheel panel's close button";
                // When no button hides this panel the search gives null and TapButton does
                // nothing. The bot then keeps waiting here until the watchdog reports it.
                TapButton(engine::Ref<engine::Button>(ButtonCalling<NodeActivator>(wheel, "Hide")), now, "close the wheel");
            }
            return true;
        }
        if (rg->CanSpin() && Shown(ui.sideBoostButtonPanel.rouletteOpenButton)) {
            waitingFor_ = "the side panel's roulette button";
            // Busy only if the tap landed. A button that is shown but covered falls through to the
            // gifts and the start button instead of blocking them.
            if (TapButton(ui.sideBoostButtonPanel.rouletteOpenButton, now, "open the roulette")) return true;
        }
    }
    TimeGiftPanel* gifts = TimeGiftPanel::Instance();
    if (gifts && gifts->takeButton) {
        engine::Node* panel = SwitchedPanelOf(&gifts->takeButton->node());
        if (panel && panel->activeInHierarchy()) {
            // The panel is left open while a gift is ready, so several ready gifts are taken one
            // after another before it is closed.
            if (gifts->IsCurrentGiftReady()) {
                waitingFor_ = "the gift panel's take button";
                if (Shown(gifts->takeButton)) TapButton(gifts->takeButton, now, "take the gift");
            } else {
                waitingFor_ = "the gift panel's close button";
                TapButton(engine::Ref<engine::Button>(ButtonCalling<NodeActivator>(panel, "Hide")), now, "close the gifts");
            }
            return true;
        }
        if (gifts->IsCurrentGiftReady() && Shown(ui.sideBoostButtonPanel.giftOpenButton)) {
            waitingFor_ = "the side panel's gift button";
            if (TapButton(ui.sideBoostButtonPanel.giftOpenButton, now, "open the gifts")) return true;
        }
    }
    return false;
}

// With no mover, no movement or no target there is nothing to wait for, so the camera counts as
// arrived.
bool AutoPlayer::CameraArrived() {
    CameraMover* mover = CameraMover::Instance();
    if (!mover || !mover->isMove || !mover->currentTarget) return true;
    const engine::Transform& cam = mover->transform();
    const engine::Transform& view = mover->currentTarget->transform;
    // A move back to the default view is measured against the stored default pose, not against the
    // current target.
    if (mover->isMoveToDefaultPosition)
        return engine::math::Distance(cam.position(), mover->defaultPosition) < 0.01f &&
               engine::math::Angle(cam.rotation(), mover->defaultRotation) < 0.5f;
    // Both position and rotation must be close, within 0.01 and 0.5. Exact equality might never
    // come about with a smoothed movement.
    return engine::math::Distance(cam.position(), view.position()) < 0.01f && engine::math::Angle(cam.rotation(), view.rotation()) < 0.5f;
}

bool AutoPlayer::AnswerIsRight() {
    switch (settings.answer) {
        case Answer::Right:
            return true;
        case Answer::Wrong:
            return false;
        case Answer::Random:
            // A draw of 0.3 gives the right answer, a draw of 0.5 the wrong one.
            return engine::Random::value() < 0.5f;
    }
    return true;
}

// Taps one closed finger of the current mini-game: a planned wrong one while any are left,
// otherwise the right one. Returns false without a tap when the hand is still moving or no wanted
// finger can be reached, and is asked again on a later update.
bool AutoPlayer::TapFinger(double now) {
    Level* level = CurrentLevel();
    engine::Camera* cam = engine::Camera::main();
    if (!level || !cam) return false;
    MinigameBase* game = level->miniGamesController ? level->miniGamesController->currentMinigame() : nullptr;
    HandAnimatorController* hand = level->HandAnimator();
    engine::Animator* handAnim = hand ? hand->animator.get() : nullptr;

    std::vector<FingerController*> wrong;
    FingerController* right = nullptr;
    for (FingerController* f : LiveFingers(*level, dynamic_cast<FingersMinigame*>(game))) {
        // Opened fingers are done with. Among the closed ones the first correct finger in list
        // order is kept, and the others become candidates for a mistake.
        if (f->IsOpened()) continue;
        if (f->IsCorrectFinger()) {
            if (!right) right = f;
        } else {
            wrong.push_back(f);
        }
    }
    const uint64_t id = game ? game->instanceId() : 0;
    if (id != fingersGameId_) {
        // Like a person who is not sure: now and then one or two wrong fingers first.
        fingersGameId_ = id;
        wrongTapsLeft_ = 0;
        // The number of mistakes is drawn once per mini-game. The upper end of Range is exclusive:
        // three wrong fingers give Range(1, 3), so 1 or 2, and a single one gives Range(1, 2), so
        // 1.
        if (!wrong.empty() && engine::Random::value() < settings.wrongFingerChance)
            wrongTapsLeft_ = engine::Random::Range(1, std::min<int>(2, static_cast<int>(wrong.size())) + 1);
        // Drops a wait left over from the previous mini-game's hand.
        handWaitUntil_ = -1;
    }
    // After a wrong finger, watch its animation play out before the next try.
    if (now < handWaitUntil_ && handAnim && (handAnim->IsInTransition() || handAnim->GetCurrentStateName() != handRestState_)) {
        waitingFor_ = "the hand to settle after a wrong finger";
        return false;
    }

    engine::Vec2 p;
    // A finger that cannot be hit is removed and another is drawn, so the loop ends after each
    // candidate has been tried at most once.
    while (wrongTapsLeft_ > 0 && !wrong.empty()) {
        int pick = engine::Random::Range(0, static_cast<int>(wrong.size()));
        FingerController* f = wrong[static_cast<size_t>(pick)];
        if (FingerTapPoint(*f, *cam, p)) {
            --wrongTapsLeft_;
            // The state is read before the tap, while the hand is at rest. The wait above ends
            // when the animator is back in this state and out of any transition, or after 3 s if
            // it does not return to it.
            handRestState_ = handAnim ? handAnim->GetCurrentStateName() : std::string();
            handWaitUntil_ = now + kHandSettleWait;
            Tap(p, now, "wrong finger " + f->node().name());
            return true;
        }
        wrong.erase(wrong.begin() + pick);
    }
    // No wrong finger can be reached, so the remaining mistakes are given up and do not hold back
    // the right finger.
    wrongTapsLeft_ = 0;
    if (right && FingerTapPoint(*right, *cam, p)) {
        Tap(p, now, "right finger " + right->node().name());
        return true;
    }
    waitingFor_ = right ? "the right finger to come into view" : "a right finger in the level";
    return false;
}

// Looks up the point afresh for each attempt, because panels move while they animate. On false
// nothing was pressed and no state changed, and a null button ends up there too.
bool AutoPlayer::TapButton(const engine::Ref<engine::Button>& button, double now, const std::string& what) {
    engine::Vec2 p;
    if (!ButtonTapPoint(button.get(), p)) return false;
    Tap(p, now, what);
    return true;
}

// Presses now and leaves the release to the next free update. The signature is stored with the
// tap: while it stays the same, OnLateUpdate makes no new decision until 2 s have passed.
void AutoPlayer::Tap(engine::Vec2 p, double now, const std::string& what) {
    DLOG("tap {0} at ({1}, {2})", what, p.x, p.y);
    Press(p);
    releaseNext_ = true;
    actedOn_ = signature_;
    actedUntil_ = now + kTapEffectWait;
}

void AutoPlayer::Press(engine::Vec2 p) {
    pointer_ = p;
    held_ = true;
    ++presses_;
    // With a relay the input is carried out elsewhere and may arrive later. relayed_ makes
    // OnLateUpdate wait until the mouse button state agrees with held_.
    if (settings.relay) {
        relayed_ = true;
        settings.relay(true, p);
        return;
    }
    // The move goes first, so the pointer is already at the new place when the button goes down.
    engine::Input::InjectPointerMove(p);
    engine::Input::InjectPointerDown(p);
}

void AutoPlayer::Release() {
    held_ = false;
    // Forgotten with the release, so a later hold is not judged by an old cut.
    holdingCut_ = nullptr;
    if (settings.relay) {
        relayed_ = true;
        settings.relay(false, pointer_);
        return;
    }
    // Released at the point of the press, which keeps the gesture a tap or a still hold and not a
    // drag.
    engine::Input::InjectPointerUp(pointer_);
}

engine::Vec2 AutoPlayer::FreePoint() const {
    auto& e = engine::Engine::Current();
    const float w = static_cast<float>(e.screenWidth()), h = static_cast<float>(e.screenHeight());
    const engine::Vec2 centre{w * 0.5f, h * 0.5f};
    // A grid over the screen, nearest the middle first, to a point with nothing of the UI on it:
    // a press that starts on a widget is the widget's, and play never sees it.
    std::vector<engine::Vec2> grid;
    // Seven columns by eleven rows give 77 points, none on the screen's edge. On a 1080 x 1920
    // screen the point for i = 4, j = 6 is the centre (540, 960) and is tried first.
    for (int i = 1; i < 8; ++i)
        for (int j = 1; j < 12; ++j) grid.push_back({w * static_cast<float>(i) / 8, h * static_cast<float>(j) / 12});
    std::stable_sort(grid.begin(), grid.end(),
                     [&](engine::Vec2 a, engine::Vec2 b) { return glm::length(a - centre) < glm::length(b - centre); });
    for (engine::Vec2 p : grid)
        if (!UIRaycaster::IsRaycastedUIAt(p)) return p;
    // With widgets on all grid points the centre is still returned, so callers get a point on the
    // screen but not always a free one.
    return centre;
}

// Records a confirmed ending. The stored line also lengthens the signature, which counts as
// progress at the next Observe.
void AutoPlayer::Finish(Ending ending, int levelNumber) {
    MainData* data = MainData::Instance();
    // Printed from the double itself: a balance past the 64-bit range still prints.
    const double balance = data ? std::round(data->money) : 0.0;
    // Level 5 won with 1200.4 money gives "level 5: happy, balance 1200".
    std::string line = fmt::format("level {}: {}, balance {:.0f}", levelNumber, ending == Ending::Happy ? "happy" : "sad", balance);
    lines_.push_back(line);
    // Only a happy ending starts a new shopping visit, and the flags of the last visit are reset
    // with it. A restarted level goes straight on.
    if (ending == Ending::Happy && !settings.levelsOnly) {
        shopping_ = true;
        shopDone_ = shopSeen_ = false;
    }
    if (output) {
        output(line);
    } else {
        std::fputs((line + "\n").c_str(), stdout);
        // Flushed line by line, so a reader on a pipe sees each result at once and a later abort
        // does not lose it.
        std::fflush(stdout);
    }
}

void AutoPlayer::Fail(const std::string& reason) {
    MainData* data = MainData::Instance();
    // The text carries the level, the number of finished levels and the game state, since the
    // isDone hook throws it as the single message of the failed run.
    failure_ = fmt::format("autoplay: {} (level {}, {} finished, state {})", reason, data ? data->currentLevel + 1 : 0, lines_.size(),
                           data ? StateName(data->gameState) : std::string("unknown"));
}
