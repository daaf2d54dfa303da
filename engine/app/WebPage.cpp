#include "engine/app/WebPage.h"

#include <emscripten.h>

#include <cstdlib>
#include <cstring>

#include "engine/platform/store/SettingsStore.h"

// clang-format off
EM_JS(void, tapstory_page_error, (const char* text), {
    window.tapstory.showError(UTF8ToString(text));
});
EM_JS(void, tapstory_page_number, (const char* key, double value), {
    window.tapstory[UTF8ToString(key)] = value;
});
EM_JS(void, tapstory_page_text, (const char* key, const char* value), {
    window.tapstory[UTF8ToString(key)] = UTF8ToString(value);
});
// clang-format on

namespace engine {

void WebPage::ShowError(const std::string& text) { tapstory_page_error(text.c_str()); }
void WebPage::SetNumber(const std::string& key, double value) { tapstory_page_number(key.c_str(), value); }
void WebPage::SetText(const std::string& key, const std::string& value) { tapstory_page_text(key.c_str(), value.c_str()); }

}  // namespace engine

namespace {
// Returned texts are the caller's to free (the page's pref() frees them).
char* Copy(const std::string& s) {
    char* out = static_cast<char*>(std::malloc(s.size() + 1));
    if (out) std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}
}  // namespace

// The settings store as the page sees it: a value as text, or null for a missing key.
extern "C" EMSCRIPTEN_KEEPALIVE char* tapstory_pref(const char* key) {
    for (auto& e : engine::SettingsStore::Current().Entries())
        if (e.key == key) return Copy(e.value);
    return nullptr;
}

// Sets a value in the kind the key already holds (an int when new and numeric, else a text) and
// commits it at once.
extern "C" EMSCRIPTEN_KEEPALIVE void tapstory_set_pref(const char* key, const char* value) {
    engine::SettingsStore& store = engine::SettingsStore::Current();
    std::string kind;
    for (auto& e : store.Entries())
        if (e.key == key) kind = e.kind;
    const std::string v = value;
    char* end = nullptr;
    if (kind == "float") {
        store.SetFloat(key, std::strtof(v.c_str(), &end));
    } else if (kind == "int" || (kind.empty() && !v.empty() && (std::strtol(v.c_str(), &end, 10), *end == '\0'))) {
        store.SetInt(key, static_cast<int>(std::strtol(v.c_str(), nullptr, 10)));
    } else {
        store.SetString(key, v);
    }
    store.Commit();
}
