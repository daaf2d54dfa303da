#pragma once
// The network clock of the reward features. At start it asks one public web server for the time
// (the Date header of its answer) and then advances that time every frame by a monotonic
// stopwatch, so changing the device clock never moves it. Stamps are stored under text keys as
// Unix milliseconds (see TimeStamp) and compared with the network time or the device clock.
// The address is `netTimeUrl` (`--net-time-url`). DailyReward is a once-a-day reward on the same
// clock.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/TypeInfo.h"
#include "engine/core/Clock.h"
#include "engine/routines/Routine.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"
#include "game/rewards/TimeStamp.h"

namespace engine {
struct AppHooks;
}

class TimeManager : public Singleton<TimeManager> {
    ENGINE_SCRIPT(TimeManager)
    DLOG_SWITCH(TimeManager)
public:
    using Instant = TimeStamp::Instant;
    using Duration = TimeStamp::Duration;

    static constexpr const char* kDefaultNetTimeUrl = "https://www.wikipedia.org/";
    // What netTimeUrl is reset to with every new engine (the test program points it at 127.0.0.1).
    static inline std::string defaultNetTimeUrl = kDefaultNetTimeUrl;
    // Where the network time is asked.
    static inline std::string netTimeUrl = kDefaultNetTimeUrl;
    // Time-outs of that request (tests shorten them).
    static inline std::chrono::milliseconds connectTimeout{5000}, requestTimeout{10000};
    // Sets netTimeUrl from `--net-time-url` before the first scene loads.
    static void InstallHooks(engine::AppHooks& hooks);

    std::optional<Instant> internetTime;  // the network time; absent until a fetch succeeds
    bool isInternetTimeExist = false;     // a fetch has succeeded
    bool isHaveInternet = false;          // last observed reachability
    Duration currentTimeDif{0};           // device clock minus network time at the fetch, whole seconds
    engine::Stopwatch sw;                 // real time between frames

    // Singleton: once, on the stored instance.
    void Initialize();

    bool IsDateExist(std::string_view key);
    bool IsNetDateReached(std::string_view key);
    bool IsLocalDateReached(std::string_view key);
    void SetAvailableExactTime(std::string_view key, Instant dt);
    void SetAvailableIn(std::string_view key, Duration time, bool sinceCurrent);
    Duration GetDifference(std::string_view key, bool isCurrentMore);
    Instant GetExact(std::string_view key);
    // A stamp further ahead of the network time than the longest wait that sets it (plus a
    // minute for clocks that disagree) was written by a clock that was wrong: warned once with
    // the key, and the caller starts that timer again from now. False without network time.
    bool IsTooFarAhead(std::string_view key, Duration longestWait);
    std::optional<Instant> GetCurrentTime() const { return internetTime; }
    bool IsReachableCache() const { return isHaveInternet; }
    bool IsReachable();
    void GetInternetTime(std::function<void()> success, std::function<void()> fail);

    // Texts for inspection while developing; no game logic reads them.
    std::string CurrentTime() const;
    std::string CurrentInternetTime() const;
    std::string FreeSpinTime();
    std::string Hours24UTC();
    // One line for the F3 overlay and the inspector: whether network time is held.
    std::string NetTimeStatus() const;

    void OnCreate() override;
    void OnUpdate() override;
    void OnAppPause(bool paused) override;

    class DailyReward {
    public:
        static constexpr const char* LastRewardDateTime = "Last Reward Date Time";
        static void Time_DailyTaken();
        static void Time_BackTo_ForFirstTime();
        static void Time_TestDebugSetActive();
        static Instant Time_GetBackTo();
        static bool Is24HoursLeft();
        static Duration GetCurrentTimeDifference();
    };

    static void Describe(engine::TypeBuilder<TimeManager>& t);

private:
    void SaveWithCurrentTime(std::string_view key);
    void SaveWithCurrentTime(std::string_view key, Duration add);
    void SaveWithNetTime(std::string_view key, Duration add);
    void AddToExist(std::string_view key, Duration add);
    void SaveWithSpecifiedValue(std::string_view key, Instant dto);
    std::optional<std::string> ToStrInternetTime(Duration add);
    std::string StrLoad(std::string_view key);
    Instant DTOLoad(std::string_view key);
    bool IsNetTimeMoreThanSavedValue(std::string_view key);
    bool IsCurrentTimeMoreThanSavedValue(std::string_view key);
    Duration GetTimeDifference(std::string_view key, bool isCurrentMore);
    Instant ToDTONetTimeAsUnixTime();
    Instant ToDTOCurrentTimeAsUnixTime();
    void UpdateState();

    static engine::Routine GetInternetTimeRoutine(TimeManager* self, std::function<void()> success, std::function<void()> fail);
    // The stored stamp, or none when the text is not one (warned once per key and text).
    std::optional<Instant> ReadStamp(std::string_view key);
    // Stores the stamp; one past TimeStamp::LatestWritten is refused with an error.
    void WriteStamp(std::string_view key, Instant t);

    // Below a millisecond of stopwatch time not yet added to the network time.
    Duration swCarry_{0};
    int fetchesInFlight_ = 0;
};
