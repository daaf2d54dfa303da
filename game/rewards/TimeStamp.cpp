/*
 * Turns 100-ns instants into stored millisecond text and display text, and reads stored stamps and
 * HTTP dates back. Both parsers check form and range before doing any calendar or tick arithmetic,
 * and give an empty optional instead of a partial result. Letters and digits are compared as plain
 * ASCII, so the machine's locale has no effect. Nothing here keeps state, so calls may come in any
 * order.
 */
#include "game/rewards/TimeStamp.h"

#include <array>
#include <charconv>

#include <fmt/format.h>

namespace {
using namespace std::chrono;

// Sunday comes first so that an index here equals weekday::c_encoding(), which ParseHttpDate
// compares it with.
constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Exactly n ASCII digits.
std::optional<int> Digits(std::string_view s) {
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Rounds toward minus infinity where plain division rounds toward zero: -5000 / 10000 gives 0, and
// the remainder with unlike signs takes off 1, so the result is -1. b must not be zero.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

int64_t TimeStamp::ToUnixMilliseconds(Instant t) { return FloorDiv(t.time_since_epoch().count(), 10'000); }

std::optional<TimeStamp::Instant> TimeStamp::Parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int64_t ms = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading space or plus sign and reports overflow through ec; p short of
    // end means trailing characters.
    auto [p, ec] = std::from_chars(text.data(), end, ms);
    if (ec != std::errc() || p != end) return std::nullopt;
    // The range test must precede the conversion, which multiplies by 10,000 and could overflow
    // int64_t.
    if (ms < ToUnixMilliseconds(MinValue()) || ms > ToUnixMilliseconds(MaxValue())) return std::nullopt;
    return FromUnixMilliseconds(ms);
}

std::optional<TimeStamp::Instant> TimeStamp::ParseHttpDate(std::string_view s) {
    // ddd, dd MMM yyyy HH:mm:ss 'GMT'
    // 0123456789012345678901234567 8
    if (s.size() != 29 || s.substr(3, 2) != ", " || s[7] != ' ' || s[11] != ' ' || s[16] != ' ' || s[19] != ':' || s[22] != ':' ||
        s.substr(25) != " GMT")
        return std::nullopt;
    int weekday = -1, month = -1;
    for (int i = 0; i < 7; ++i)
        if (SameLetters(s.substr(0, 3), kDays[static_cast<size_t>(i)])) weekday = i;
    for (int i = 0; i < 12; ++i)
        if (SameLetters(s.substr(8, 3), kMonths[static_cast<size_t>(i)])) month = i + 1;
    auto day = Digits(s.substr(5, 2)), year = Digits(s.substr(12, 4)), hh = Digits(s.substr(17, 2)), mm = Digits(s.substr(20, 2)),
         ss = Digits(s.substr(23, 2));
    if (weekday < 0 || month < 0 || !day || !year || !hh || !mm || !ss) return std::nullopt;
    // Second 60 is refused, so a leap second does not parse.
    if (*year < 1 || *hh > 23 || *mm > 59 || *ss > 59) return std::nullopt;
    const year_month_day ymd{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(month)),
                             std::chrono::day(static_cast<unsigned>(*day))};
    // Rejects days such as 30 Feb before sys_days turns the date into a day count.
    if (!ymd.ok()) return std::nullopt;
    const sys_days date(ymd);
    if (std::chrono::weekday(date).c_encoding() != static_cast<unsigned>(weekday)) return std::nullopt;
    return time_point_cast<Duration>(date + hours(*hh) + minutes(*mm) + seconds(*ss));
}

std::string TimeStamp::InstantText(Instant t) {
    // floor keeps the time of day non-negative before 1970: one tick before the epoch is day -1 at
    // 23:59:59, not day 0 with a negative time.
    const auto days = floor<std::chrono::days>(t);
    const year_month_day ymd(days);
    const hh_mm_ss<Duration> time(t - days);
    int h = static_cast<int>(time.hours().count());
    const char* ampm = h < 12 ? "AM" : "PM";
    // Hours 0 and 12 both show as 12; 13 shows as 1.
    int h12 = h % 12 == 0 ? 12 : h % 12;
    return fmt::format("{}/{}/{:04} {}:{:02}:{:02} {} +00:00", static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                       static_cast<int>(ymd.year()), h12, time.minutes().count(), time.seconds().count(), ampm);
}

std::string TimeStamp::DurationText(Duration d) {
    int64_t ticks = d.count();
    std::string out;
    // Magnitude in unsigned arithmetic: the most negative duration has no positive twin.
    uint64_t mag = ticks < 0 ? 0 - static_cast<uint64_t>(ticks) : static_cast<uint64_t>(ticks);
    if (ticks < 0) out += '-';
    const uint64_t perSecond = 10'000'000, perDay = 86'400 * perSecond;
    uint64_t days = mag / perDay, rest = mag % perDay;
    // For 90061.5 seconds, days is 1 and the rest is 3661.5 seconds, giving "1.01:01:01.5000000".
    uint64_t h = rest / (3600 * perSecond), m = rest / (60 * perSecond) % 60, sec = rest / perSecond % 60, frac = rest % perSecond;
    if (days) out += fmt::format("{}.", days);
    out += fmt::format("{:02}:{:02}:{:02}", h, m, sec);
    if (frac) out += fmt::format(".{:07}", frac);
    return out;
}
