#pragma once
// `--watch`: live reload of the content folder. inotify reports each content file that was
// written and closed or moved into place; between frames the watcher reloads what changed:
// the assets built from the changed files (and every asset that used them) are read again and
// the active scene is rebuilt from them, so a changed level template, panel or scene is on
// screen in the next frame. The settings store is untouched, so the save and the level number
// stay; a level template that changed is rebuilt at once, back at its start.
// A change that no longer loads (malformed or partial JSON, a bad field, a missing file) leaves
// the old content running: each error goes to the log (the window shows it) and the watcher
// waits for the next change.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

class Engine;

class ContentWatcher {
public:
    explicit ContentWatcher(std::filesystem::path root);
    ~ContentWatcher();
    ContentWatcher(const ContentWatcher&) = delete;
    ContentWatcher& operator=(const ContentWatcher&) = delete;

    // False (with the reason) when the folder cannot be watched.
    bool ok() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }

    // The content files (paths inside the root) changed since the last call; never blocks.
    std::vector<std::string> Poll();

    struct Result {
        bool reloaded = false;
        std::vector<std::string> errors;  // why the change was not taken
        std::vector<std::string> assets;  // assets read again
    };
    // Reloads after these changed files, between frames. Errors are also logged.
    static Result Reload(Engine& engine, const std::vector<std::string>& changed);
    // Poll, then Reload when anything changed.
    Result Update(Engine& engine);

    // A game may apply some reloads in place instead of rebuilding the whole scene (a level file
    // saved while its level waits for the first tap): called with the assets read again, after
    // they loaded; true when it took them. Set once, before the first reload.
    using InPlace = std::function<bool(Engine&, const std::vector<std::string>& assets)>;
    static InPlace& InPlaceReload();

private:
    void WatchTree(const std::filesystem::path& dir);
    std::filesystem::path root_;
    int fd_ = -1;
    std::string error_;
    std::map<int, std::filesystem::path> dirs_;  // watch descriptor -> folder inside the root
};

}  // namespace engine
