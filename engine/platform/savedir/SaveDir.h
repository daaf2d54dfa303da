#pragma once
// Where the player's settings and event logs live: --save-dir, else $XDG_DATA_HOME/tapstory,
// else ~/.local/share/tapstory. The directory is created on first use.
#include <filesystem>
#include <string>

namespace engine {

struct SaveDirResult {
    std::filesystem::path path;  // the resolved directory (set even on failure, when one was resolved)
    std::string error;           // empty on success
    bool ok() const { return error.empty(); }
};

class SaveDir {
public:
    // An explicit directory (from --save-dir); an empty path goes back to the default.
    static void Set(const std::filesystem::path& dir);
    // Resolves and creates the directory on first use. A failure is logged once and returned,
    // never thrown, so the game can run on without saving.
    static SaveDirResult Get();
    // The directory that Get would use, without creating it; empty when none can be resolved.
    static std::filesystem::path Resolve();
    // Forgets the explicit directory and the cached result (tests).
    static void Reset();
};

}  // namespace engine
