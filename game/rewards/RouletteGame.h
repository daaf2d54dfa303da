#pragma once
// The six-slot prize wheel and its free-spin timer.
//
// Spin picks a slot and a number of turns from the engine's seeded random; each frame the wheel
// eases backwards (fast at first, never slower than minRotationSpeed) and rests at
// 360 - 60 x slot degrees, which the wheel picture places under the pointer. Then the win panel
// opens with that slot's reward, its take button showing 2 s after the take-x2 one.
//
// Free spins: the count is stored under "freeSpinsCount"; once network time is held, one spin
// is added each interval (2 h 5 s by default) while fewer than maxFreeSpins are held, catching
// up one per frame on spins missed while the game was closed. The spin button spends one.
// The side badge and the spin button always say what holds: spins to spend, the time to the
// next one, or that there is no network time to count it.
//
// Advert hook: take x2 asks BonusController's rewardAdProvider; none attached, it does nothing.
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"
#include "game/rewards/BonusDescription.h"
#include "game/rewards/TimeStamp.h"

class RouletteFreeSlot;

class RouletteGame : public Singleton<RouletteGame> {
    ENGINE_SCRIPT(RouletteGame)
    DLOG_SWITCH(RouletteGame)
public:
    using BonusDescription = ::BonusDescription;
    using Duration = TimeStamp::Duration;

    static constexpr const char* kCountKey = "freeSpinsCount";
    static constexpr const char* kStampKey = "FreeSpin";
    static constexpr const char* kAdPlacement = "roulette_ads_take_x2_reward";
    static constexpr int kMaxStoredCount = 99;

    struct FreeSpin {
        int freeSpins = 0;     // loaded at start
        int maxFreeSpins = 3;  // the timer adds spins only while fewer are held
        int hoursToNew = 2;
        int secondsToNew = 5;
        bool isActive = false;  // set once network time is held

        Duration Interval() const;
        bool IsReached();
        Duration GetTimeToReward();
        void AddFreeSpin();
        void ConsumeFreeSpin();
        void Activate();

        static void DescribeStruct(engine::StructBuilder<FreeSpin>& s);

    private:
        // The stored stamp as last read; reread after each write of ours (the per-frame checks
        // would otherwise parse the stored text every frame).
        const std::optional<TimeStamp::Instant>& Stamp();
        bool stampRead_ = false;
        std::optional<TimeStamp::Instant> stamp_;
        int64_t lastLeftSeconds_ = INT64_MIN;
        Duration lastTimeToReward_{0};
    };

    engine::Ref<engine::Node> spinnerTr;  // the wheel; turned about Z
    float rotationSpeed1 = 1.2f;          // easing factor, per second
    float rotationSpeed2 = 1.5f;          // top speed: 720 x this, degrees per second
    float minRotationSpeed = 120;         // degrees per second
    FreeSpin freeSpin;
    float rotation = 0;  // degrees
    bool isSpinning = false;
    int rolledValue = 0;                               // 0..5
    std::vector<BonusDescription> bonuses;             // the first six are the slots' rewards
    std::vector<engine::Ref<RouletteFreeSlot>> slots;  // six, in slot order
    engine::Ref<engine::Button> spinButton;            // may be absent
    engine::Ref<engine::Text> spinButtonText;          // what the spin button can do now
    std::string spinLabel = "SPIN";
    // What the side badge and the spin button say. Spins held: freeLabel for one, freeCountLabel
    // ({0} the count) for more; none held: the time to the next one, or offlineLabel while no
    // network time runs the timer. The spin button says spinningLabel while the wheel turns.
    std::string freeLabel = "FREE";
    std::string freeCountLabel = "{0} FREE";
    std::string offlineLabel = "OFFLINE";
    std::string spinningLabel = "GOOD LUCK!";

    void Initialize();

    void ShowPanel();
    void Spin();
    // The spin button: spends a free spin and spins, when one is held and no spin runs.
    void OnClick_SpinButton();
    bool CanSpin() const { return freeSpin.freeSpins > 0 && !isSpinning; }

    // The angle at which the wheel rests for a slot.
    static float RestAngle(int slot) { return 360.0f - 60.0f * static_cast<float>(slot); }

    void OnUpdate() override;

    static void Describe(engine::TypeBuilder<RouletteGame>& t);

private:
    void FillBonusValues();
    void OnEvent_EndOfSpin();
    void AddReward(bool isX2);
    void UpdateRouletteTimerText();
    void UpdateSpinButton();
    void AdvanceWheel(float dt);
    void OnTake();
    void OnTakeX2();
    static void ShowRewardAd(std::function<void(bool)> action, const std::string& placeholder);
    static bool IsLevelReached() { return true; }

    // The badge's state as last written: held spins (>0), 0 for the countdown, -1 offline.
    std::optional<int> shownHeld_;
    std::optional<Duration> shownLeft_;
    std::string shownTimer_;
    std::string shownBadge_;
    std::string shownButtonText_;
    bool shownInteractable_ = false;
    bool buttonInit_ = false;
};
