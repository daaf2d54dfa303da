/*
 * Fetches the network time, moves it forward each frame, and uses it to write and judge the stamps
 * kept in PrefsStore. Initialize starts a routine that sets internetTime from the answer and
 * restarts the stopwatch; until then OnUpdate does nothing and the methods that stamp relative to
 * now log and store nothing. Stamp reads go through ReadStamp, which rejects damaged or far-future
 * values, and writes go through WriteStamp, which refuses the same range. DailyReward adds a
 * 24-hour timer on top, reaching the live manager through Manager().
 */
#include "game/rewards/TimeManager.h"

#include <set>
#include <stdexcept>
#include <utility>

#include "engine/app/App.h"
#include "engine/content/ScriptType.h"
#include "engine/core/ResetRegistry.h"
#include "engine/platform/http/HttpClient.h"
#include "engine/platform/reachability/Reachability.h"
#include "engine/render/FrameTimeOverlay.h"
#include "game/data/PrefsStore.h"

ENGINE_REGISTER_SCRIPT(TimeManager)

namespace {
using namespace std::chrono;

// Key and text pairs already warned about, so a damaged stamp read every frame warns once.
std::set<std::pair<std::string, std::string>> g_warned;

// These statics outlive a single engine, so an address or time-out set for one run would otherwise
// leak into the next. Clearing g_warned lets a stamp that is still damaged be reported again.
ENGINE_ON_RESET({
    TimeManager::netTimeUrl = TimeManager::defaultNetTimeUrl;
    TimeManager::connectTimeout = std::chrono::milliseconds(5000);
    TimeManager::requestTimeout = std::chrono::milliseconds(10000);
    g_warned.clear();
});

TimeManager::Instant DeviceNow() { return TimeStamp::FromSystem(engine::Clock::UtcNow()); }

// Days, hours, minutes and seconds of a duration, each toward zero as a time span counts them.
struct Parts {
    int64_t days, hours, minutes, seconds;
};
// The remainders take the sign of the duration, so the parts of a negative span are all zero or
// negative: -90 s gives 0, 0, -1, -30. GetDifference depends on this when it clamps part by part.
Parts Split(TimeStamp::Duration d) {
    const int64_t t = d.count(), perSecond = 10'000'000;
    return {t / (86'400 * perSecond), t / (3'600 * perSecond) % 24, t / (60 * perSecond) % 60, t / perSecond % 60};
}
// Reverses Split except for the fraction of a second, which is already gone. Signed parts add up
// correctly: 0, 0, -1, -30 gives -90 s again.
TimeStamp::Duration Join(int64_t days, int64_t h, int64_t m, int64_t s) {
    return duration_cast<TimeStamp::Duration>(seconds(((days * 24 + h) * 60 + m) * 60 + s));
}
}  // namespace

void TimeManager::InstallHooks(engine::AppHooks& hooks) {
    hooks.onConfigured.push_back([](engine::Engine&, const engine::CommandLine& cl) {
        // Without the option the address stays as the reset left it.
        if (!cl.netTimeUrl.empty()) netTimeUrl = cl.netTimeUrl;
    });
}

void TimeManager::Describe(engine::TypeBuilder<TimeManager>&) {}

void TimeManager::OnCreate() {
    SingletonAwake();
    // The overlay reads the live instance each time, so a later scene's manager is shown too.
    engine::FrameTimeOverlay::SetStatusLine("net time", [] {
        TimeManager* tm = _instance.get();
        return tm ? tm->NetTimeStatus() : std::string("net time: no TimeManager");
    });
}

// A held time wins over a running request, so a refetch in the background still reads as held.
std::string TimeManager::NetTimeStatus() const {
    if (internetTime) return "net time: held";
    if (fetchesInFlight_ > 0) return "net time: asking " + netTimeUrl;
    return "net time: none (the request failed)";
}

void TimeManager::Initialize() {
    isInternetTimeExist = false;
    SetEnabled(true);
    engine::StartRoutine(*this, GetInternetTimeRoutine(this, nullptr, nullptr));
}

void TimeManager::GetInternetTime(std::function<void()> success, std::function<void()> fail) {
    engine::StartRoutine(*this, GetInternetTimeRoutine(this, std::move(success), std::move(fail)));
}

// The callbacks are taken by value because the coroutine outlives the call that started it. At
// most one of them runs, and either may be null, as Initialize passes them.
engine::Routine TimeManager::GetInternetTimeRoutine(TimeManager* self, std::function<void()> success, std::function<void()> fail) {
    // Owned by the manager: the routine ends with it, so self stays valid across the wait.
    engine::HttpRequest request = engine::HttpRequest::Get(netTimeUrl);
    request.connectTimeout = connectTimeout;
    request.timeout = requestTimeout;
    // Counted up before the wait and down right after it, ahead of every exit, so that overlapping
    // fetches keep NetTimeStatus correct.
    ++self->fetchesInFlight_;
    engine::HttpResponse r = co_await engine::HttpClient::Request(std::move(request));
    --self->fetchesInFlight_;
    if (r.networkError) {
        DLOG("NETWORK ERROR");
        // A network error also discards a time held from an earlier fetch. Code that reads
        // internetTime must therefore test it each time and not assume that it stays once
        // obtained.
        self->internetTime.reset();
        if (fail) fail();
        co_return;
    }
    const std::optional<std::string> header = r.headers.Find("date");
    const std::string text = header.value_or(std::string());
    std::optional<Instant> parsed;
    if (!text.empty()) parsed = TimeStamp::ParseHttpDate(text);
    if (!parsed) {
        // With a network time held, an empty or unreadable header leaves it as it is; without
        // one there is nothing to advance, and network time must not count as available.
        if (!self->internetTime) {
            const std::string reason =
                !header ? "has no Date header"
                        : (text.empty() ? "has an empty Date header" : "has a Date header that does not parse: '" + text + "'");
            engine::Log::Warning("TimeManager: the answer of " + netTimeUrl + " " + reason + "; network time is not available");
            if (fail) fail();
            co_return;
        }
    } else {
        self->internetTime = parsed;
    }
    // internetTime has a value from here on: either the fresh one or, after an unreadable header,
    // the one already held. In both cases the fetch counts as a success.
    DLOG("Global UTC time: {0}", TimeStamp::InstantText(*self->internetTime));
    self->isInternetTimeExist = true;
    // Positive when the device clock is ahead: device 12:00:05.7 against network 12:00:00 gives 5
    // s.
    self->currentTimeDif = TimeStamp::TruncateToSeconds(DeviceNow() - *self->internetTime);
    // The stopwatch and the carry start from zero together, so time measured before the answer is
    // not added to the new network time.
    self->sw = engine::Stopwatch();
    self->sw.Start();
    self->swCarry_ = Duration(0);
    if (success) success();
}

void TimeManager::OnUpdate() {
    if (!isInternetTimeExist || !internetTime) return;
    sw.Stop();
    // Whole milliseconds move the clock; the part below a millisecond is carried to the next
    // frame instead of being dropped, or the clock would fall behind by up to 1 ms a frame.
    const Duration elapsed = round<Duration>(duration<double>(sw.ElapsedSeconds())) + swCarry_;
    // With frames of 16.7 ms, the first adds 16 ms and carries 0.7; the second measures 17.4 with
    // the carry, adds 17 and carries 0.4.
    const Duration whole = duration_cast<milliseconds>(elapsed);
    swCarry_ = elapsed - whole;
    *internetTime += whole;
    sw.Restart();
}

// Returning to the foreground refreshes the reachability flag; it starts no new time request.
void TimeManager::OnAppPause(bool paused) {
    if (!paused) UpdateState();
}

// ---------------------------------------------------------------- stamps

std::optional<TimeManager::Instant> TimeManager::ReadStamp(std::string_view key) {
    if (!PrefsStore::HasKey(key)) return std::nullopt;
    std::string text = StrLoad(key);
    // A key present with empty text counts as an existing stamp at the minimum instant, so date
    // checks find it long reached, unlike a damaged text, which counts as no stamp.
    if (text.empty()) return TimeStamp::MinValue();
    std::optional<Instant> t = TimeStamp::Parse(text);
    if (!t && g_warned.emplace(std::string(key), text).second)
        engine::Log::Warning("TimeManager: the stamp stored under \"" + std::string(key) + "\" is not a time stamp ('" + text +
                             "'); it counts as none");
    if (t && *t >= TimeStamp::LatestWritten()) {
        if (g_warned.emplace(std::string(key), text).second)
            engine::Log::Warning("TimeManager: the stamp stored under \"" + std::string(key) + "\" (" + TimeStamp::InstantText(*t) +
                                 ") lies past any stamp the game writes; it counts as none");
        t.reset();
    }
    return t;
}

// A refused write leaves the earlier stamp under the key untouched, and the caller learns of it
// only through the log.
void TimeManager::WriteStamp(std::string_view key, Instant t) {
    if (t >= TimeStamp::LatestWritten()) {
        engine::Log::Error("TimeManager: the stamp for \"" + std::string(key) + "\" would be " + TimeStamp::InstantText(t) +
                           ", past any sound time; it is not stored");
        return;
    }
    PrefsStore::SetString(key, TimeStamp::ToText(t));
}

bool TimeManager::IsTooFarAhead(std::string_view key, Duration longestWait) {
    const std::optional<Instant> stamp = ReadStamp(key);
    if (!stamp || !internetTime) return false;
    const Duration ahead = *stamp - *internetTime;
    // For a longest wait of 24 h, a stamp 24 h 0 min 30 s ahead is accepted and one 24 h 2 min
    // ahead is not.
    if (ahead <= longestWait + duration_cast<Duration>(minutes(1))) return false;
    engine::Log::Warning(fmt::format("TimeManager: the stamp under \"{}\" lies {} ahead of the network time, more than the longest "
                                     "wait that sets it ({}); its timer starts again from now",
                                     key, TimeStamp::DurationText(TimeStamp::TruncateToSeconds(ahead)), TimeStamp::DurationText(longestWait)));
    return true;
}

bool TimeManager::IsDateExist(std::string_view key) { return ReadStamp(key).has_value(); }

// The existence test is needed because DTOLoad turns a missing stamp into the minimum instant,
// which would compare as reached. Without network time the answer is false.
bool TimeManager::IsNetDateReached(std::string_view key) { return IsDateExist(key) && IsNetTimeMoreThanSavedValue(key); }

bool TimeManager::IsLocalDateReached(std::string_view key) { return IsDateExist(key) && IsCurrentTimeMoreThanSavedValue(key); }

void TimeManager::SetAvailableExactTime(std::string_view key, Instant dt) { WriteStamp(key, dt); }

// With a stamp at 12:00, network time 11:00 and a wait of 30 min, sinceCurrent stores 11:30, while
// extending stores 12:30. Extending needs no network time, but starting from now does.
void TimeManager::SetAvailableIn(std::string_view key, Duration time, bool sinceCurrent) {
    engine::Log::Info(fmt::format("SetAvailableIn {0}", TimeStamp::DurationText(time)));
    if (!IsDateExist(key) || sinceCurrent) SaveWithCurrentTime(key, time);
    else AddToExist(key, time);
}

// All parts share one sign, so clamping each of them turns a negative total into zero and leaves a
// positive one unchanged. Throws when no network time is held, through GetTimeDifference.
TimeManager::Duration TimeManager::GetDifference(std::string_view key, bool isCurrentMore) {
    const Parts p = Split(GetTimeDifference(key, isCurrentMore) + currentTimeDif);
    auto pos = [](int64_t v) { return v < 0 ? 0 : v; };
    return Join(pos(p.days), pos(p.hours), pos(p.minutes), pos(p.seconds));
}

TimeManager::Instant TimeManager::GetExact(std::string_view key) { return DTOLoad(key); }

// Asks the platform again and updates the value that IsReachableCache returns.
bool TimeManager::IsReachable() {
    UpdateState();
    return isHaveInternet;
}

std::string TimeManager::CurrentTime() const { return TimeStamp::InstantText(DeviceNow()); }
std::string TimeManager::CurrentInternetTime() const { return internetTime ? TimeStamp::InstantText(*internetTime) : std::string(); }
std::string TimeManager::FreeSpinTime() {
    if (!internetTime && IsDateExist("FreeSpin")) return {};
    return TimeStamp::InstantText(DTOLoad("FreeSpin"));
}
std::string TimeManager::Hours24UTC() {
    if (!internetTime && IsDateExist("hours24key")) return {};
    return TimeStamp::InstantText(DTOLoad("hours24key"));
}

// ---------------------------------------------------------------- private

void TimeManager::SaveWithCurrentTime(std::string_view key) {
    if (!isInternetTimeExist) {
        engine::Log::Error("You are trying to use net time while it's not available yet! Or network is not reachable!");
        return;
    }
    // The flag above can still be set after a later fetch failed and cleared internetTime.
    // ToStrInternetTime then returns none, which keeps the dereference from running on an empty
    // optional.
    if (ToStrInternetTime(Duration(0))) WriteStamp(key, TimeStamp::TruncateToMilliseconds(*internetTime));
}

void TimeManager::SaveWithCurrentTime(std::string_view key, Duration add) {
    engine::Log::Info(fmt::format("SaveWithCurrentTime {0} {1}", key, TimeStamp::DurationText(add)));
    if (!internetTime) {
        engine::Log::Error("Your value " + std::string(key) + " cant be saved until you get net time!");
        return;
    }
    // Truncated to milliseconds, the resolution of the stored text.
    if (ToStrInternetTime(add)) WriteStamp(key, TimeStamp::TruncateToMilliseconds(*internetTime + add));
}

void TimeManager::SaveWithNetTime(std::string_view key, Duration add) {
    if (!internetTime) {
        engine::Log::Error("Your value cant be saved until you get net time!");
        return;
    }
    if (ToStrInternetTime(add)) WriteStamp(key, TimeStamp::TruncateToMilliseconds(*internetTime + add));
}

// A missing stamp would be extended from the minimum instant, so SetAvailableIn checks that one
// exists before coming here.
void TimeManager::AddToExist(std::string_view key, Duration add) { WriteStamp(key, DTOLoad(key) + add); }

void TimeManager::SaveWithSpecifiedValue(std::string_view key, Instant dto) { SetAvailableExactTime(key, dto); }

std::optional<std::string> TimeManager::ToStrInternetTime(Duration add) {
    if (!internetTime) {
        engine::Log::Info("null time");
        return std::nullopt;
    }
    return TimeStamp::ToText(*internetTime + add);
}

std::string TimeManager::StrLoad(std::string_view key) { return PrefsStore::HasKey(key) ? PrefsStore::GetString(key, "") : std::string(); }

// Missing and damaged stamps both become the minimum instant; callers that must tell them from a
// real one ask IsDateExist first.
TimeManager::Instant TimeManager::DTOLoad(std::string_view key) { return ReadStamp(key).value_or(TimeStamp::MinValue()); }

// Equality counts as reached, so a timer is due at the very instant of its stamp.
bool TimeManager::IsNetTimeMoreThanSavedValue(std::string_view key) { return internetTime && *internetTime - DTOLoad(key) >= Duration(0); }

bool TimeManager::IsCurrentTimeMoreThanSavedValue(std::string_view key) { return DeviceNow() - DTOLoad(key) >= Duration(0); }

// isCurrentMore gives the time since the stamp, otherwise the time left until it. A stamp 26 h 15
// min ahead reads as 2 h 15 min, so this suits waits shorter than a day.
TimeManager::Duration TimeManager::GetTimeDifference(std::string_view key, bool isCurrentMore) {
    const Instant net = ToDTONetTimeAsUnixTime(), stored = DTOLoad(key);
    const Duration span = isCurrentMore ? net - stored : stored - net;
    const Parts p = Split(span);
    // Whole days and fractions of a second are dropped; the sign stays.
    return Join(0, p.hours, p.minutes, p.seconds);
}

// Throws instead of returning a default, because a difference against a made-up time would look
// valid.
TimeManager::Instant TimeManager::ToDTONetTimeAsUnixTime() {
    if (!internetTime) throw std::logic_error("TimeManager: the network time is used while none is held");
    return TimeStamp::TruncateToMilliseconds(*internetTime);
}

TimeManager::Instant TimeManager::ToDTOCurrentTimeAsUnixTime() { return TimeStamp::TruncateToMilliseconds(DeviceNow()); }

void TimeManager::UpdateState() { isHaveInternet = engine::Reachability::Current() != engine::NetworkReachability::NotReachable; }

// ---------------------------------------------------------------- DailyReward

namespace {
TimeManager& Manager() {
    TimeManager* tm = TimeManager::Instance();
    if (!tm) throw std::logic_error("TimeManager: the scene has none");
    return *tm;
}
}  // namespace

// Despite its key, the stamp holds when the next reward is due, not when the last one was taken.
void TimeManager::DailyReward::Time_DailyTaken() { Manager().SaveWithNetTime(LastRewardDateTime, hours(24)); }
// Puts the due time a day in the past, so Is24HoursLeft is true at once.
void TimeManager::DailyReward::Time_BackTo_ForFirstTime() { Manager().SaveWithNetTime(LastRewardDateTime, -hours(24)); }
void TimeManager::DailyReward::Time_TestDebugSetActive() { Manager().SaveWithNetTime(LastRewardDateTime, seconds(5)); }
TimeManager::Instant TimeManager::DailyReward::Time_GetBackTo() { return Manager().DTOLoad(LastRewardDateTime); }
// True once the due time has passed. With no stamp stored it is also true as soon as network time
// is held, so a first reward needs no setup.
bool TimeManager::DailyReward::Is24HoursLeft() { return Manager().IsNetTimeMoreThanSavedValue(LastRewardDateTime); }
TimeManager::Duration TimeManager::DailyReward::GetCurrentTimeDifference() {
    const Duration d = Manager().GetTimeDifference(LastRewardDateTime, false);
    // An overdue reward gives a negative span, for example -90 s, which is reported as zero time
    // left.
    return d < Duration(0) ? Duration(0) : d;
}
