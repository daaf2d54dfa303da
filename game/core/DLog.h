#pragma once
// Developer log lines tagged with the writing class's name in its own colour:
//   "<color=#FF7F00>UIManager: ShowTapToStartPanel</color>"
//
// A class that logs declares its switch and colour with one line in its body:
//   class MainData : public ... {
//       DLOG_SWITCH(MainData)      // static isDebug (off) and debugColor (0,0,0,0); `--debug MainData`
//   ...
//   DLOG("TryAddLevelReward {0}", isX3);   // formats nothing unless MainData::isDebug is on
//
// Classes whose switch and colour are per instance (set on the scene node) use DLOG_NAME(Cls)
// and declare their own `bool isDebug` / `engine::Color debugColor`; their lines use "#ffffff",
// because the colour is only taken from a class-level debugColor.
//
// The caller is known through the class's own accessor (DLogSelf, DLogName), not by looking at
// the stack. Bools in formatted messages read True / False.
#include <cmath>
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

#include "engine/core/Math.h"
#include "engine/core/ResetRegistry.h"
#include "engine/core/DebugSwitches.h"
#include "engine/core/Log.h"

class DLog {
public:
    template <typename Caller>
    static void D() {
        engine::Log::Info("<color=" + TryGetColor<Caller>() + ">" + GetCaller<Caller>() + "</color>");
    }
    template <typename Caller>
    static void D(std::string_view text) {
        engine::Log::Info(GetString(text, TryGetColor<Caller>(), GetCaller<Caller>()));
    }
    template <typename Caller>
    static void D(const engine::Color& color) {
        engine::Log::Info("<color=" + GetColor(color) + ">" + GetCaller<Caller>() + "</color>");
    }
    template <typename Caller>
    static void D(std::string_view text, const engine::Color& color) {
        engine::Log::Info(GetString(text, GetColor(color), GetCaller<Caller>()));
    }

    // The pieces of a line (public for tests; game code calls D).
    static std::string GetString(std::string_view text, std::string_view colorText, std::string_view callerName);
    // "#RRGGBB" from each component × 255 truncated; alpha ignored; a component above 1 gives more digits.
    static std::string GetColor(const engine::Color& color);
    static constexpr const char* kFallbackColor = "#ffffff";

    template <typename Caller>
    static std::string TryGetColor() {
        if constexpr (requires {
                          { &Caller::debugColor } -> std::same_as<engine::Color*>;
                      }) {
            const engine::Color& c = Caller::debugColor;
            if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b)) return kFallbackColor;
            return GetColor(c);
        } else {
            return kFallbackColor;
        }
    }
    template <typename Caller>
    static std::string GetCaller() {
        if constexpr (requires { Caller::DLogName(); }) return std::string(Caller::DLogName());
        else return Caller::StaticType().name;
    }

    // Message text: a plain text as it is, or "{0}"-style placeholders filled (bools as True/False).
    static std::string Format(std::string_view text) { return std::string(text); }
    template <typename A>
    using FormatArg = std::conditional_t<std::is_same_v<std::remove_cvref_t<A>, bool>, std::string_view, const std::remove_reference_t<A>&>;
    template <typename... A>
    requires(sizeof...(A) > 0) static std::string Format(fmt::format_string<FormatArg<A>...> f, A&&... a) {
        return fmt::format(f, Arg(a)...);
    }

private:
    template <typename A>
    static FormatArg<A> Arg(const A& a) {
        if constexpr (std::is_same_v<A, bool>) return a ? std::string_view("True") : std::string_view("False");
        else return a;
    }
};

// Static switch and colour of a class, registered for `--debug Cls` and reset with each engine.
#define DLOG_SWITCH(Cls)                                                                          \
public:                                                                                           \
    using DLogSelf = Cls;                                                                         \
    static constexpr std::string_view DLogName() { return #Cls; }                                 \
    static inline bool isDebug = false;                                                           \
    static inline ::engine::Color debugColor{0, 0, 0, 0};                                         \
    static inline ::engine::DebugSwitchRegistration dlogSwitchRegistration_{#Cls, &Cls::isDebug}; \
    static inline ::engine::ResetRegistration dlogReset_{[] {                                     \
        Cls::isDebug = false;                                                                     \
        Cls::debugColor = ::engine::Color(0, 0, 0, 0);                                            \
    }};                                                                                           \
                                                                                                  \
private:

// Name only: the class declares its own per-instance isDebug (and debugColor).
#define DLOG_NAME(Cls)                                            \
public:                                                           \
    using DLogSelf = Cls;                                         \
    static constexpr std::string_view DLogName() { return #Cls; } \
                                                                  \
private:

// Guarded line in the class's colour; nothing is formatted while the switch is off.
#define DLOG(...)                                                      \
    do {                                                               \
        if (isDebug) ::DLog::D<DLogSelf>(::DLog::Format(__VA_ARGS__)); \
    } while (false)

// Guarded line in an explicit colour.
#define DLOG_COLOR(color, ...)                                                  \
    do {                                                                        \
        if (isDebug) ::DLog::D<DLogSelf>(::DLog::Format(__VA_ARGS__), (color)); \
    } while (false)

// The start-up line "<Class>.DebugEnabled".
#define DLOG_ENABLED() DLOG("{}.DebugEnabled", DLogSelf::DLogName())
