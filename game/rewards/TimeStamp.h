#pragma once
// Instants and durations of the network clock, and their texts. An instant has 100-ns ticks and
// is always kept at offset zero (UTC); the minimum instant, 0001-01-01T00:00:00, stands for "no
// stamp". A stored time stamp is the decimal text of Unix time in milliseconds ("1704067200000",
// "-1000"), read back as an instant at offset zero.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TimeStamp {
public:
    using Duration = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    using Instant = std::chrono::time_point<std::chrono::system_clock, Duration>;

    static constexpr Instant MinValue() { return Instant(Duration(-621'355'968'000'000'000)); }
    // 9999-12-31T23:59:59.9999999, the last instant a stamp may name.
    static constexpr Instant MaxValue() { return Instant(Duration(2'534'023'007'999'999'999)); }
    // 3000-01-01T00:00:00: the game writes no stamp at or past it (a clock set that far is wrong),
    // so a stored one that lies there is not one of its own.
    static constexpr Instant LatestWritten() { return Instant(Duration(325'036'800'000'000'000)); }

    static Instant FromSystem(std::chrono::system_clock::time_point t) { return std::chrono::time_point_cast<Duration>(t); }
    // Unix milliseconds, rounded down (1969-12-31T23:59:59.9995 is -1).
    static int64_t ToUnixMilliseconds(Instant t);
    static Instant FromUnixMilliseconds(int64_t ms) { return Instant(std::chrono::milliseconds(ms)); }
    static Instant TruncateToMilliseconds(Instant t) { return FromUnixMilliseconds(ToUnixMilliseconds(t)); }

    // The stored text: plain decimal digits, a minus sign before 1970.
    static std::string ToText(Instant t) { return std::to_string(ToUnixMilliseconds(t)); }
    // A decimal integer of milliseconds between the minimum and maximum instants; none otherwise
    // (empty text, signs or spaces around it, digits out of range, anything else).
    static std::optional<Instant> Parse(std::string_view text);

    // The HTTP date "Sun, 06 Nov 1994 08:49:37 GMT" exactly (English names whatever the
    // machine's locale, a weekday that matches the date); none for any other form.
    static std::optional<Instant> ParseHttpDate(std::string_view text);

    // "1/15/2024 10:30:00 AM +00:00": the instant's default text in the fixed English form.
    static std::string InstantText(Instant t);
    // "[-][d.]hh:mm:ss[.fffffff]": the duration's default text.
    static std::string DurationText(Duration d);

    // Whole seconds, toward zero.
    static Duration TruncateToSeconds(Duration d) { return std::chrono::duration_cast<std::chrono::seconds>(d); }
};
