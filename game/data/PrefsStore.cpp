/*
 * Passes each settings call on to the engine's current store, after an optional debug line.
 * Nothing is cached or converted here; CacheUtil does that on top. The only state is the static
 * log flag, which a debug switch is tied to and the reset hook turns off.
 */
#include "game/data/PrefsStore.h"

#include "engine/core/ResetRegistry.h"
#include "engine/core/DebugSwitches.h"
#include "engine/platform/store/SettingsStore.h"

// The registration holds the flag's address, which stays valid because the flag is a static
// member.
static engine::DebugSwitchRegistration prefsStoreSwitch("PrefsStore", &PrefsStore::IsShowPrefsStore);
// The static flag outlives an engine, so without this the next one would start with logging still
// on.
ENGINE_ON_RESET({ PrefsStore::IsShowPrefsStore = false; });

namespace {
constexpr engine::Color kRed{1, 0, 0, 1};
// Looked up on every call rather than kept, so calls follow the store that is current at that
// moment.
engine::SettingsStore& Store() { return engine::SettingsStore::Current(); }
}  // namespace

// The line comes before the store operation, and is formatted only while the switch is on.
#define PP_LOG(...)                                                                     \
    do {                                                                                \
        if (IsShowPrefsStore) ::DLog::D<PrefsStore>(::DLog::Format(__VA_ARGS__), kRed); \
    } while (false)

void PrefsStore::SetInt(std::string_view key, int i) {
    PP_LOG("PP.SetInt({0},{1})", key, i);
    Store().SetInt(key, i);
}
void PrefsStore::SetFloat(std::string_view key, float f) {
    PP_LOG("PP.SetFloat({0},{1})", key, f);
    Store().SetFloat(key, f);
}
// Doubles arrive here as text too, from CacheUtil::Set and Utility::SetLastExitTime.
void PrefsStore::SetString(std::string_view key, std::string_view s) {
    PP_LOG("PP.SetString({0},{1})", key, s);
    Store().SetString(key, s);
}
int PrefsStore::GetInt(std::string_view key, int value) {
    // The logged value is the default asked for, not the result.
    PP_LOG("PP.GetInt({0},{1})", key, value);
    return Store().GetInt(key, value);
}
int PrefsStore::GetInt(std::string_view key) {
    PP_LOG("PP.GetInt({0})", key);
    // With no default given, the store decides what an absent key reads as.
    return Store().GetInt(key);
}
float PrefsStore::GetFloat(std::string_view key, float value) {
    PP_LOG("PP.GetFloat({0},{1})", key, value);
    return Store().GetFloat(key, value);
}
float PrefsStore::GetFloat(std::string_view key) {
    PP_LOG("PP.GetFloat({0})", key);
    return Store().GetFloat(key);
}
std::string PrefsStore::GetString(std::string_view key, std::string_view value) {
    PP_LOG("PP.GetString({0},{1})", key, value);
    return Store().GetString(key, value);
}
std::string PrefsStore::GetString(std::string_view key) {
    PP_LOG("PP.GetString({0})", key);
    return Store().GetString(key);
}
bool PrefsStore::HasKey(std::string_view key) {
    PP_LOG("PP.HasKey({0})", key);
    return Store().HasKey(key);
}
void PrefsStore::DeleteKey(std::string_view key) {
    PP_LOG("PP.DeleteKey()");
    Store().DeleteKey(key);
}
void PrefsStore::DeleteAll() {
    PP_LOG("PP.DeleteAll");
    Store().DeleteAll();
}
void PrefsStore::Save() {
    PP_LOG("PP.Save()");
    // The setters above do not call this, so a caller that needs a flush has to ask for it.
    Store().Save();
}
