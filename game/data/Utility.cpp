/*
 * Turns amounts and durations into display text, rounds numbers, and works out how long the player
 * has been away. FormatK scales an amount and leaves the digits to FormatNumber. The absence is
 * LocalTime minus the value saved by SetLastExitTime, so both must use the same scale;
 * DateTimeSinceLastExit also leaves it in the static bonusTimeInSeconds. The rest are independent
 * helpers for integer maths, the mouse position and debug drawing.
 */
#include "game/data/Utility.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Clock.h"
#include "engine/core/ResetRegistry.h"
#include "engine/input/Input.h"
#include "engine/core/DebugSwitches.h"
#include "engine/core/Log.h"
#include "engine/platform/store/SettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "game/data/PrefsStore.h"

ENGINE_ON_RESET({ Utility::bonusTimeInSeconds = 0; });

// The index is the power of 1000, so the order matters: FormatK divides by 1000 i times and
// appends entry i.
const std::array<const char*, Utility::kSuffixCount> Utility::shortNotation = {
    "", "k", "M", "B", "T", "Qa", "Qi", "Sx", "Sp", "Oc", "No", "Dc", "U", "D", "a", "j", "aa", "jj", "!", "!!", "ss", "dd", "nn"};

namespace {

constexpr const char* kLastExitTimeKey = "lastExitTime";

// Fixed-point text with ties to even on the exact binary value (fmt rounds exactly).
std::string Fixed(double value, int decimals) { return fmt::format("{:.{}f}", value, decimals); }

std::string Grouped(std::string text) {
    // Skipping the minus sign keeps "-123" from becoming "-,123".
    size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
    size_t end = text.find('.');
    if (end == std::string::npos) end = text.size();
    // Works leftwards from the decimal point, so an insertion shifts only text already handled:
    // "1234567.5" becomes "1234,567.5", then "1,234,567.5".
    for (size_t i = end; i > start + 3;) {
        i -= 3;
        text.insert(i, 1, ',');
    }
    return text;
}

// The number of characters of v's whole part as plain text (sign included, no "-0").
int WholePartLength(double v) {
    double whole = std::trunc(v);
    if (whole == 0) return 1;
    return static_cast<int>(fmt::format("{}", whole).size());
}

}  // namespace

std::string Utility::FormatNumber(double value, std::string_view format) {
    // Only a letter and one digit are understood: 1234.5 gives "1,234.5" for N1 and "1234.5" for
    // F1. Other formats fall through to the shortest text that reads back as the same double.
    if (format.size() == 2 && format[1] >= '0' && format[1] <= '9') {
        int decimals = format[1] - '0';
        if (format[0] == 'N' || format[0] == 'n') return std::isfinite(value) ? Grouped(Fixed(value, decimals)) : Fixed(value, decimals);
        if (format[0] == 'F' || format[0] == 'f') return Fixed(value, decimals);
    }
    return fmt::format("{}", value);
}

std::optional<std::string> Utility::FormatK(double target, std::string_view lowDecimalFormat, int maxValue, int minValue,
                                            bool isIgnoreLowDecWhenLessThanMinValue, bool autoFormat) {
    // With a positive maxValue, negative amounts end here whatever their size, so they get no
    // suffix.
    if (target < maxValue) {
        std::string_view format = lowDecimalFormat;
        // Both ranges leave out 0, so zero keeps the caller's format.
        if (isIgnoreLowDecWhenLessThanMinValue && ((target > -minValue && target < 0) || (target > 0 && target < minValue))) format = "N0";
        return FormatNumber(target, format);
    }
    double v = target / 1000;
    int i = 1;
    // Rounded in single precision, so 999999 steps on to "M" instead of showing "1,000k".
    // Stops at the end of the table: a huge or infinite amount (or minValue <= 0) would
    // otherwise divide for ever.
    while (i < kSuffixCount && std::nearbyintf(static_cast<float>(v)) >= static_cast<float>(minValue)) {
        v /= 1000;
        ++i;
    }
    // Past the last suffix there is no text to give, and the caller has to handle the empty
    // result.
    if (i >= kSuffixCount) return std::nullopt;
    std::string_view format = lowDecimalFormat;
    if (autoFormat) {
        int chars = WholePartLength(v);
        // Keeps about three digits in view: 1.23, 12.3, 123. For example 1500000 with minValue
        // 1000 is divided twice and gives "1.50M".
        format = chars == 2 ? "N1" : (chars >= 3 && chars <= 5) ? "N0" : "N2";
    }
    std::string text = FormatNumber(v, format);
    text += shortNotation[i];
    return text;
}

std::string Utility::ConvertToTime(float seconds) {
    // One second is added before the split, so 59 seconds give "01:00".
    float total = seconds + 1.0f;
    // A time span counts whole ticks of 100 ns, cut towards zero.
    auto ticks = static_cast<int64_t>(static_cast<double>(total) * 1e7);
    int64_t totalSeconds = ticks / 10000000;
    int64_t hours = totalSeconds / 3600;
    int64_t minutes = (totalSeconds / 60) % 60;
    int64_t secs = totalSeconds % 60;
    // The sign is put before the padding, so -5 gives "-05"; a plain width of 2 would give "-5".
    auto two = [](int64_t x) { return x < 0 ? fmt::format("-{:02d}", -x) : fmt::format("{:02d}", x); };
    // The hour part appears from 3600 seconds either way, unpadded and not wrapped at 24: 3661
    // gives "1:01:02".
    std::string prefix = (ticks >= int64_t{36000000000} || ticks <= -int64_t{36000000000}) ? fmt::format("{}:", hours) : "";
    return prefix + two(minutes) + ":" + two(secs);
}

double Utility::LastExitTime() {
    // The default "0" parses to 0, which DateTimeSinceLastExit takes as no exit recorded.
    std::string text = PrefsStore::GetString(kLastExitTimeKey, "0");
    double value = 0;
    if (!engine::SettingsStore::ParseDouble(text, value)) {
        engine::Log::Warning("Utility: the stored text '" + text + "' under the key 'lastExitTime' is not a number; using 0");
        return 0;
    }
    return value;
}

void Utility::SetLastExitTime(double value) { PrefsStore::SetString(kLastExitTimeKey, engine::SettingsStore::FormatDouble(value)); }

double Utility::LocalTime() {
    constexpr double kSeconds1900To1970 = 2208988800.0;
    double unix = static_cast<double>(engine::Clock::UnixMilliseconds()) / 1000.0;
    // Local wall-clock seconds counted from 1900. A value for SetLastExitTime has to be on this
    // scale.
    return unix + static_cast<double>(engine::Clock::UtcOffset().count()) + kSeconds1900To1970;
}

// UTC milliseconds from 1970, so it cannot be mixed with LocalTime.
double Utility::DateToTimeUnix() { return static_cast<double>(engine::Clock::UnixMilliseconds()); }

std::optional<std::string> Utility::DateTimeSinceLastExit() {
    double last = LastExitTime();
    // Returning here leaves bonusTimeInSeconds at its earlier value.
    if (last == 0) return std::nullopt;
    double elapsed = LocalTime() - last;
    // Converting a double outside the int range is undefined behaviour, so such an absence counts
    // as 0.
    bonusTimeInSeconds = std::isfinite(elapsed) && std::fabs(elapsed) < 2147483647.0 ? static_cast<int>(elapsed) : 0;
    int total = bonusTimeInSeconds;
    int days = total / 86400;
    int hours = (total / 3600) % 24;
    int minutes = (total / 60) % 60;
    int seconds = total % 60;
    // Years are 365 days and months 30: 400 days give 1 year, 1 month and 5 days.
    int years = days / 365;
    int months = (days % 365) / 30;
    int restDays = (days % 365) % 30;
    std::string text;
    if (years > 0) text += fmt::format("{} years, ", years);
    if (months > 0) text += fmt::format("{} months, ", months);
    if (restDays > 0) text += fmt::format("{} days, ", restDays);
    if (hours > 0) text += fmt::format("{} hours, ", hours);
    if (minutes > 0) text += fmt::format("{} minutes, ", minutes);
    text += fmt::format("{} seconds", seconds);
    return text;
}

int Utility::GetNumberFromString(std::string_view str) {
    // Takes the first run of digits and ignores a sign: "lvl12b7" gives 12 and "-5" gives 5.
    size_t begin = 0;
    while (begin < str.size() && !(str[begin] >= '0' && str[begin] <= '9')) ++begin;
    size_t end = begin;
    while (end < str.size() && str[end] >= '0' && str[end] <= '9') ++end;
    if (begin == end) throw std::invalid_argument("GetNumberFromString: no digits in '" + std::string(str) + "'");
    int value = 0;
    auto [ptr, ec] = std::from_chars(str.data() + begin, str.data() + end, value);
    // 2147483648 is one too many for an int and ends here.
    if (ec != std::errc()) throw std::out_of_range("GetNumberFromString: number too large in '" + std::string(str) + "'");
    return value;
}

double Utility::Truncate2(double value, int digits) {
    double scale = std::pow(10.0, digits);
    // Cuts towards zero: 1.239 with 2 digits gives 1.23. The pass through float leaves about seven
    // significant digits.
    return static_cast<double>(static_cast<float>(std::trunc(value * scale) / scale));
}

double Utility::RoundToX(double num, int digits) {
    // Zero, negative and non-finite amounts have no digit count: unchanged.
    if (!(num > 0) || !std::isfinite(num)) return num;
    // Counts the digits of the whole part: 12345 has 5, so keeping 2 rounds to a step of 1000 and
    // gives 12000.
    int n = static_cast<int>(std::floor(std::log10(num) + 1));
    if (n - digits <= 0) return num;
    double c = static_cast<double>(std::pow(10.0f, static_cast<float>(n - digits)));
    // Under the default rounding mode a tie goes to the even neighbour: 12500 with 2 digits gives
    // 12000.
    return std::nearbyint(num / c) * c;
}

double Utility::RoundToXFromEnd(double num, int digits) {
    // digits counts decimals, and a negative count rounds whole places: 2 gives a step of 0.01, -1
    // a step of 10.
    double p = std::pow(10.0, -digits);
    return std::nearbyint(num / p) * p;
}

double Utility::RoundToXFromEnd(double num) {
    double step = 10;
    // Tested from the largest limit down, each limit exclusive: 12345 uses step 100 and gives
    // 12300, while 10000 still uses 10.
    if (num > 10000000000.0) step = 10000;
    else if (num > 10000000.0) step = 1000;
    else if (num > 10000.0) step = 100;
    return std::nearbyint(num / step) * step;
}

int64_t Utility::Fib(int n) {
    if (n <= 0) return 0;
    // Unsigned so that values past 64 bits wrap instead of overflowing.
    uint64_t a = 0, b = 1;
    // After each pass b holds the next number in the series; Fib(1) skips the loop and gives 1.
    for (int i = 1; i < n; ++i) {
        uint64_t next = a + b;
        a = b;
        b = next;
    }
    return static_cast<int64_t>(b);
}

int64_t Utility::Fac(int64_t x) {
    // Anything below 2, negatives included, gives 1. 20! is the last that fits; larger ones wrap.
    uint64_t r = 1;
    for (int64_t i = 2; i <= x; ++i) r *= static_cast<uint64_t>(i);
    return static_cast<int64_t>(r);
}

int Utility::Repeat(int id, int length) {
    if (length == 0) return 0;
    float t = static_cast<float>(id);
    float len = static_cast<float>(length);
    // Floor makes negative ids wrap upwards: Repeat(-1, 5) gives 4, where the % operator would
    // give -1.
    return static_cast<int>(std::nearbyintf(t - std::floor(t / len) * len));
}

engine::Vec3 Utility::MousePointInWorld() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return engine::Vec3(0);
    engine::Vec3 p = cam->ScreenPointToRay(engine::Input::mousePosition()).origin;
    // Only the start of the ray is used, with its depth dropped to the z = 0 plane.
    p.z = 0;
    return p;
}

namespace {
engine::DebugSwitchRegistration g_utilitySwitch("Utility", &Utility::isDebug);
ENGINE_ON_RESET({ Utility::isDebug = false; });
}  // namespace

void Utility::DrawPlane(engine::Vec3 origin, engine::Vec3 normal) {
    if (!engine::DebugDraw::Visible("Utility")) return;
    const float length = glm::length(normal);
    // A zero normal has no direction, and the division below would give NaN.
    if (length <= 0) return;
    const engine::Vec3 n = normal / length;
    engine::Vec3 across = glm::cross(n, engine::Vec3(0, 0, 1));
    // A normal along z makes the first cross product vanish, and normalising that would give NaN;
    // the y axis then serves instead.
    if (glm::length(across) < 1e-4f) across = glm::cross(n, engine::Vec3(0, 1, 0));
    across = glm::normalize(across) * length;
    const engine::Vec3 across2 = glm::cross(n, across);  // the first turned a quarter round the normal
    const engine::Color blue(0, 0, 1, 1), red(1, 0, 0, 1);
    engine::DebugDraw::Line(origin - across, origin + across, blue, 5);
    engine::DebugDraw::Line(origin - across2, origin + across2, blue, 5);
    engine::DebugDraw::Line(origin, origin + normal, red, 5);
}
