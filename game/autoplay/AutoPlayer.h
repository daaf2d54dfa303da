#pragma once
// The autoplay bot (`--autoplay`): plays the game as a person would, only through injected
// pointer input (engine::Input, the path the window feeds) at the screen positions of the
// buttons and finger colliders it sees.
//
// Shape: a script on a kept node "AutoPlayer" that the program's onStarted hook adds after the
// first scene has loaded (Start). Each frame, in OnLateUpdate (after the animation step and
// the camera mover, so it sees the frame's final poses), it reads the game's state (MainData,
// the UI manager's panel bindings and their "IsShow" controllers, LevelManager's current
// level and its mini-game sequence) and decides on at most one pointer action:
//   tap-to-start button -> hold through the cut (released once t reaches 1) -> sometimes a
//   wrong finger, then the right one -> tap to push -> the chooser answer (--answer, once the
//   camera has arrived at the chooser's view: a person reads the question first) -> the
//   plain reward button or the lose panel's restart. With an advert provider attached (--ads
//   test) it takes the tripled reward instead and watches the advert to its end.
// After each reward taken (unless levelsOnly) it opens the upgrades panel through its side
// button, buys the cheapest upgrade whose button shows it affordable, and closes the panel
// through its close button; the side and close buttons are the ones whose scene-bound click
// calls UpgradeSystem's ShowPanel and HidePanel. Unless levelsOnly it also spins the wheel
// while free spins are held (taking each win) and takes a ready gift, opening and closing
// those panels through their buttons.
// A widget is tapped only when its panel's show animation has settled, it is interactable and
// the UI ray cast at its centre hits it. A tap is a press in one frame and a release in the
// next; the press lands in the frame after the decision.
//
// Output: one line per finished level on stdout ("level 3: happy, balance 2180"), written
// once the reward is paid or the restart has rebuilt the level. After `levels` lines the bot
// is done. Watchdog: when nothing observable changes for stallSeconds of game time it stops
// with one failure line; the program hook turns that into exit code 1.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "game/core/DLog.h"

namespace engine {
class Animator;
class Button;
class Node;
struct AppHooks;
}  // namespace engine
class MinigameBase;
class UIManager;

class AutoPlayer : public engine::Script {
    ENGINE_SCRIPT(AutoPlayer)
    DLOG_SWITCH(AutoPlayer)
public:
    enum class Answer { Right, Wrong, Random };

    struct Settings {
        int levels = 0;  // finished levels before done; 0 plays forever
        Answer answer = Answer::Right;
        double stallSeconds = 60;        // game seconds without progress before the watchdog fires
        float wrongFingerChance = 0.5f;  // chance to try wrong fingers before the right one
        bool levelsOnly = false;         // keep to the level loop: no purchases
        bool watchAdverts = false;       // take the tripled reward by watching the advert to its end
        // When set, each press and release goes out through it instead of into engine::Input,
        // and the bot decides nothing more until that press or release has come back through
        // the input (a browser test replays them as real touch events). Screen pixels, as
        // engine::Input takes them.
        std::function<void(bool down, engine::Vec2 position)> relay;
    };

    // "right", "wrong", "random"; empty for anything else.
    static std::optional<Answer> ParseAnswer(const std::string& text);

    // The main camera has come to its viewpoint: the mover has no target left to ease towards,
    // or the camera is within a centimetre and half a degree of it. (A slow glide only nears
    // its target; it never lands exactly.)
    static bool CameraArrived();

    // Puts the bot on a new kept node of the running engine and returns it.
    static AutoPlayer* Start(const Settings& settings);
    // Hooks `--autoplay`, `--levels` and `--answer` into the program shell.
    static void InstallHooks(engine::AppHooks& hooks);

    Settings settings;
    // Where the per-level lines go; stdout (flushed) when empty.
    std::function<void(const std::string&)> output;

    // After `settings.levels` finished levels (never with 0).
    bool done() const { return settings.levels > 0 && static_cast<int>(lines_.size()) >= settings.levels; }
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    const std::vector<std::string>& lines() const { return lines_; }
    int finishedLevels() const { return static_cast<int>(lines_.size()); }
    // Pointer actions issued so far (presses), for diagnostics.
    int presses() const { return presses_; }

    void OnLateUpdate() override;
    void OnDisable() override;

    static void Describe(engine::TypeBuilder<AutoPlayer>&) {}

private:
    enum class Ending { Happy, Sad };
    struct Pending {
        Ending ending;
        int levelNumber;   // 1-based number of the level being finished
        uint64_t levelId;  // instance id of the level node at the tap (0: none)
        double deadline;   // game time after which the tap counts as lost
    };

    void Observe(double now);
    void ConfirmPending(double now);
    void Decide(UIManager& ui, double now);
    bool DecideMinigame(UIManager& ui, MinigameBase& game, double now);
    void Finish(Ending ending, int levelNumber);
    void Fail(const std::string& reason);

    void Tap(engine::Vec2 p, double now, const std::string& what);
    bool TapButton(const engine::Ref<engine::Button>& button, double now, const std::string& what);
    void Press(engine::Vec2 p);
    void Release();
    // A screen point where a press reaches no button (the game reads the raw pointer there).
    engine::Vec2 FreePoint() const;
    bool TapFinger(double now);
    // The shopping trip after a reward; true while it wants the turn.
    bool Shop(UIManager& ui, double now);
    // Between levels (unless levelsOnly): spends free spins on the wheel and takes a ready
    // gift, through the side panel's buttons; true while it wants the turn.
    bool CollectRewards(UIManager& ui, double now);
    bool AnswerIsRight();

    // A panel counts as shown once it was at rest in two frames running, so that a show asked
    // for after this frame's animation step is not taken for a settled one.
    bool Up(int panel) const { return rawUp_[panel] && prevUp_[panel]; }

    std::string failure_;
    std::vector<std::string> lines_;
    int presses_ = 0;

    // The pointer.
    bool held_ = false;
    bool releaseNext_ = false;  // a tap's press went out last frame
    bool relayed_ = false;      // a relayed press or release has not come back yet
    engine::Vec2 pointer_{0, 0};
    engine::Ref<engine::Script> holdingCut_;

    // After a tap: wait until the world changes (or the wait runs out) before acting again.
    std::vector<double> signature_;
    std::vector<double> actedOn_;
    double actedUntil_ = -1;
    double lastProgress_ = 0;
    bool started_ = false;
    std::string waitingFor_ = "the game to start";

    bool rawUp_[12] = {};
    bool prevUp_[12] = {};

    bool hasPending_ = false;
    Pending pending_{};

    // Per fingers mini-game: wrong taps still to make, and the hand's state to settle back to.
    uint64_t fingersGameId_ = 0;
    int wrongTapsLeft_ = 0;
    std::string handRestState_;
    double handWaitUntil_ = -1;
    // Per chooser: the answer drawn for it.
    uint64_t chooserId_ = 0;
    bool chooserRight_ = true;
    // Shopping after a reward: pending, bought (or nothing to buy), panel seen.
    bool shopping_ = false;
    bool shopDone_ = false;
    bool shopSeen_ = false;
    // The reward panel's title last reported (debug line).
    std::string seenRewardTitle_;
};
