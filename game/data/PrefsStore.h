#pragma once
// Thin static wrapper of the engine's settings store. While IsShowPrefsStore is on (also by
// `--debug PrefsStore`) every operation first writes a red line such as "PP.SetInt(money,5)".
#include <string>
#include <string_view>

#include "game/core/DLog.h"

class PrefsStore {
    DLOG_NAME(PrefsStore)
public:
    static inline bool IsShowPrefsStore = false;

    static void SetInt(std::string_view key, int i);
    static void SetFloat(std::string_view key, float f);
    static void SetString(std::string_view key, std::string_view s);
    static int GetInt(std::string_view key, int value);
    static int GetInt(std::string_view key);
    static float GetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();
};
