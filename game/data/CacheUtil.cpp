/*
 * Answers typed reads of saved settings from maps in memory and asks PrefsStore only on a miss.
 * GetCached and Put hold the shared logic; the overloads choose the map and the form the value
 * takes in the store. A miss caches whatever the read returned, the caller's default included, but
 * does not write that default to the store. The maps are static, so the reset hook has to empty
 * them before another engine runs.
 */
#include "game/data/CacheUtil.h"

#include <cmath>

#include "engine/core/ResetRegistry.h"
#include "engine/core/Log.h"
#include "engine/platform/store/SettingsStore.h"
#include "game/data/PrefsStore.h"

// Each engine starts a fresh run of the program, with empty caches.
ENGINE_ON_RESET({
    CacheUtil::stringDictionary.clear();
    CacheUtil::intDictionary.clear();
    CacheUtil::doubleDictionary.clear();
    CacheUtil::floatDictionary.clear();
    CacheUtil::boolDictionary.clear();
});

namespace {
template <typename M, typename Read>
auto GetCached(M& map, std::string_view key, Read read) {
    // The lookup takes the view as it is, thanks to the transparent hash; a std::string key is
    // built only on a miss. read() finishes before the entry is added, so a read that throws
    // caches nothing.
    auto it = map.find(key);
    if (it == map.end()) it = map.emplace(std::string(key), read()).first;
    return it->second;
}
template <typename M, typename V>
void Put(M& map, std::string_view key, V&& value) {
    auto it = map.find(key);
    if (it == map.end()) map.emplace(std::string(key), std::forward<V>(value));
    else it->second = std::forward<V>(value);
}
}  // namespace

std::string CacheUtil::Get(std::string_view key, std::string_view defaultValue) {
    return GetCached(stringDictionary, key, [&] { return PrefsStore::GetString(key, defaultValue); });
}

int CacheUtil::Get(std::string_view key, int defaultValue) {
    // The first default sticks: with nothing stored, Get("lives", 3) answers 3 and a later
    // Get("lives", 5) still answers 3.
    return GetCached(intDictionary, key, [&] { return PrefsStore::GetInt(key, defaultValue); });
}

bool CacheUtil::ParseStoredDouble(std::string_view text, double& value) {
    double parsed = 0;
    // value is written only on success, so a caller's preset survives a false.
    if (!engine::SettingsStore::ParseDouble(text, parsed) || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

double CacheUtil::Get(std::string_view key, double defaultFalue) {
    return GetCached(doubleDictionary, key, [&] {
        // An absent key takes the same road as a stored one: the default is turned into text and
        // parsed back.
        std::string text = PrefsStore::GetString(key, engine::SettingsStore::FormatDouble(defaultFalue));
        double value = defaultFalue;
        // The stored text stays as it is until the key is next written, so nothing is lost to a misreading.
        if (!ParseStoredDouble(text, value)) {
            engine::Log::Warning("CacheUtil: the stored text '" + text.substr(0, 40) + "' under the double key '" + std::string(key) +
                                 "' is not a finite number; using the default");
            value = defaultFalue;
        }
        return value;
    });
}

float CacheUtil::Get(std::string_view key, float defaultValue) {
    return GetCached(floatDictionary, key, [&] {
        float value = PrefsStore::GetFloat(key, defaultValue);
        if (!std::isfinite(value)) {
            engine::Log::Warning("CacheUtil: the stored value under the float key '" + std::string(key) +
                                 "' is not finite; using the default");
            value = defaultValue;
        }
        return value;
    });
}

bool CacheUtil::Get(std::string_view key, bool defaultValue) {
    return GetCached(boolDictionary, key, [&] { return GetBool(key, defaultValue); });
}

void CacheUtil::Set(std::string_view key, std::string_view newValue) {
    Put(stringDictionary, key, std::string(newValue));
    PrefsStore::SetString(key, newValue);
}

void CacheUtil::Set(std::string_view key, int newValue) {
    Put(intDictionary, key, newValue);
    PrefsStore::SetInt(key, newValue);
}

void CacheUtil::Set(std::string_view key, double newValue) {
    Put(doubleDictionary, key, newValue);
    PrefsStore::SetString(key, engine::SettingsStore::FormatDouble(newValue));
}

void CacheUtil::Set(std::string_view key, float newValue) {
    Put(floatDictionary, key, newValue);
    PrefsStore::SetFloat(key, newValue);
}

void CacheUtil::Set(std::string_view key, bool newValue) {
    Put(boolDictionary, key, newValue);
    SetBool(key, newValue);
}

bool CacheUtil::GetBool(std::string_view key, bool defaultValue) {
    // HasKey separates an absent key from a stored 0, which must answer false even when the
    // default is true. Any nonzero int reads as true.
    if (PrefsStore::HasKey(key)) return PrefsStore::GetInt(key) != 0;
    return defaultValue;
}

bool CacheUtil::GetBool(std::string_view key) { return PrefsStore::GetInt(key) != 0; }

void CacheUtil::SetBool(std::string_view key, bool value) { PrefsStore::SetInt(key, value ? 1 : 0); }
