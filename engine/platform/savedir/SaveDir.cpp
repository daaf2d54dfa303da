/*
 * Picks the save directory, creates it and remembers the outcome. Get calls Resolve once and
 * answers later calls from g_result, so a changed environment goes unnoticed until Set or Reset
 * clears that cache.
 */
#include "engine/platform/savedir/SaveDir.h"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::filesystem::path g_explicit;
std::optional<SaveDirResult> g_result;  // cached after the first Get

// XDG treats a relative value as unset.
std::filesystem::path FromEnv(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return {};
    std::filesystem::path p(v);
    return p.is_absolute() ? p : std::filesystem::path{};
}
}  // namespace

void SaveDir::Set(const std::filesystem::path& dir) {
    g_explicit = dir;
    g_result.reset();
}

void SaveDir::Reset() {
    g_explicit.clear();
    g_result.reset();
}

std::filesystem::path SaveDir::Resolve() {
    // Taken as given: no tapstory subfolder is added, and a relative path is accepted here.
    if (!g_explicit.empty()) return g_explicit;
    // With XDG_DATA_HOME=/data this gives /data/tapstory; with the relative value data, FromEnv
    // returns empty and HOME is tried.
    if (auto xdg = FromEnv("XDG_DATA_HOME"); !xdg.empty()) return xdg / "tapstory";
    if (auto home = FromEnv("HOME"); !home.empty()) return home / ".local" / "share" / "tapstory";
    return {};
}

SaveDirResult SaveDir::Get() {
    if (g_result) return *g_result;
    SaveDirResult r;
    r.path = Resolve();
    if (r.path.empty()) {
        r.error = "no save directory: neither --save-dir, XDG_DATA_HOME nor HOME is set";
    } else {
        std::error_code ec;
        std::filesystem::create_directories(r.path, ec);
        // Tests ec, not the return value, which is also false when the directory already exists.
        // r.path stays filled on failure, so SettingsStore::OpenCurrent can still try it.
        if (ec) {
            r.error = fmt::format("cannot create save directory {}: {}", r.path.string(), ec.message());
        } else if (!std::filesystem::is_directory(r.path, ec)) {
            r.error = fmt::format("save directory {} is not a directory", r.path.string());
        }
    }
    // Cached either way so the failure is reported once, not on every use.
    g_result = r;
    if (!r.ok()) Log::ErrorF("{}; progress will not be saved", r.error);
    return r;
}

}  // namespace engine
