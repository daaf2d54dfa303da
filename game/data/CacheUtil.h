#pragma once
// Typed cache over PrefsStore: each key is read from the store at most once per run
// (read-through) and every Set goes to the cache and then the store (write-through).
// Five independent maps: a key read as int and as double lives in two. Nothing is ever evicted,
// so deleting a key from the store does not change what Get answers in this run.
// Doubles are stored as text in one fixed, culture-independent form; bools as the int 1 or 0.
#include <string>
#include <string_view>
#include <unordered_map>

class CacheUtil {
public:
    static std::string Get(std::string_view key, std::string_view defaultValue);
    static std::string Get(std::string_view key, const char* defaultValue) { return Get(key, std::string_view(defaultValue)); }
    static std::string Get(std::string_view key, const std::string& defaultValue) { return Get(key, std::string_view(defaultValue)); }
    static int Get(std::string_view key, int defaultValue);
    // Every finite double reads back exactly as it was set. A stored text that does not parse or
    // is not finite gives the default with a warning naming the key; the text stays stored until
    // the key is written.
    static double Get(std::string_view key, double defaultFalue);
    static float Get(std::string_view key, float defaultValue);
    static bool Get(std::string_view key, bool defaultValue);

    // The cache takes the value first: if the store refuses the write, its error reaches the
    // caller and the run goes on with the new value.
    static void Set(std::string_view key, std::string_view newValue);
    static void Set(std::string_view key, const char* newValue) { Set(key, std::string_view(newValue)); }
    static void Set(std::string_view key, const std::string& newValue) { Set(key, std::string_view(newValue)); }
    static void Set(std::string_view key, int newValue);
    static void Set(std::string_view key, double newValue);
    static void Set(std::string_view key, float newValue);
    static void Set(std::string_view key, bool newValue);

    // The reading rule of Get(key, double): false for text that is not a finite number.
    static bool ParseStoredDouble(std::string_view text, double& value);

    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    template <typename T>
    using Map = std::unordered_map<std::string, T, KeyHash, std::equal_to<>>;

    static inline Map<std::string> stringDictionary;
    static inline Map<int> intDictionary;
    static inline Map<double> doubleDictionary;
    static inline Map<float> floatDictionary;
    static inline Map<bool> boolDictionary;

private:
    static bool GetBool(std::string_view key, bool defaultValue);
    static bool GetBool(std::string_view key);
    static void SetBool(std::string_view key, bool value);
};
