#pragma once
// Number and time texts and small numeric helpers. Number formats use one fixed English
// culture ("N0" of 1234.4 is "1,234"); a value exactly half-way rounds to the even neighbour.
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

class Utility {
public:
    static constexpr int kSuffixCount = 23;
    static const std::array<const char*, kSuffixCount> shortNotation;
    // Whole seconds since the last exit, set by DateTimeSinceLastExit.
    static inline int bonusTimeInSeconds = 0;

    // Money text with a magnitude suffix ("840", "1.23k", "150M"); none beyond the suffix table.
    // The game's usual arguments are ("N0", 1000, 1000, false, true).
    static std::optional<std::string> FormatK(double target, std::string_view lowDecimalFormat = "N0", int maxValue = 1000,
                                              int minValue = 1000, bool isIgnoreLowDecWhenLessThanMinValue = false, bool autoFormat = true);
    // "mm:ss", or "h:mm:ss" from one hour on (hours not wrapped at 24), of seconds + 1.
    static std::string ConvertToTime(float seconds);
    // "2 days, 3 hours, 5 seconds"; none while no last-exit time is stored.
    static std::optional<std::string> DateTimeSinceLastExit();
    static double LastExitTime();
    static void SetLastExitTime(double value);
    // Seconds from 1900-01-01 00:00:00 to the device's local wall-clock time.
    static double LocalTime();
    // Milliseconds since the Unix epoch.
    static double DateToTimeUnix();
    // The first run of decimal digits; throws std::invalid_argument when there is none.
    static int GetNumberFromString(std::string_view str);
    static double Truncate2(double value, int digits);
    static double RoundToX(double num, int digits);
    static double RoundToXFromEnd(double num, int digits);
    static double RoundToXFromEnd(double num);
    static int64_t Fib(int n);
    static int64_t Fac(int64_t x);
    static int Repeat(int id, int length);
    // Fisher–Yates from the last element down to index 1, with a newly seeded source.
    template <typename T>
    static std::vector<T>& ShuffleArray(std::vector<T>& a) {
        std::mt19937_64 rng(std::random_device{}());
        for (size_t i = a.size(); i-- > 1;) {
            std::uniform_int_distribution<size_t> pick(0, i);
            std::swap(a[i], a[pick(rng)]);
        }
        return a;
    }
    // The origin of the main camera's ray through the pointer, with z = 0; zero without a camera.
    static engine::Vec3 MousePointInWorld();
    // Editor drawing for 5 s: the normal as a red line from origin and two blue lines across the
    // plane through origin, each as long as the normal. Shows while the inspector is open or
    // `--debug Utility` is on; costs nothing otherwise.
    static void DrawPlane(engine::Vec3 origin, engine::Vec3 normal);
    static inline bool isDebug = false;  // Utility's debug switch (editor drawing)

    // "N0".."N9" (grouped), "F0".."F9" (plain); any other format gives the shortest plain text.
    static std::string FormatNumber(double value, std::string_view format);
};
