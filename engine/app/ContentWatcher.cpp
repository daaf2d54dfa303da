/*
 * Watches a folder tree through inotify and reloads content when files in it change. The
 * constructor sets a watch on each folder, and dirs_ maps the watches back to paths, which Poll
 * uses to turn queued events into paths relative to the root. Update hands those to Reload, which
 * opens a reload on the asset database, tries the changed assets and the scene, then commits or
 * aborts.
 */
#include "engine/app/ContentWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ContentError.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// A save in place ends in IN_CLOSE_WRITE, one through a temporary file and a rename in
// IN_MOVED_TO. IN_CREATE is needed for new folders, which must get a watch of their own.
constexpr uint32_t kMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE_SELF;

// Editors' side files (swap, backup, our own half-written saves) are not content.
bool IsContentFile(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.back() == '~') return false;
    auto ext = std::filesystem::path(name).extension().string();
    return ext == ".json" || ext == ".png";
}
}  // namespace

ContentWatcher::ContentWatcher(std::filesystem::path root) : root_(std::move(root)) {
    // Nonblocking, so that read in Poll fails at once on an empty queue, which ends its loop.
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        error_ = std::string("inotify: ") + std::strerror(errno);
        return;
    }
    WatchTree(root_);
}

ContentWatcher::~ContentWatcher() {
    if (fd_ >= 0) close(fd_);
}

void ContentWatcher::WatchTree(const std::filesystem::path& dir) {
    // inotify does not look into subfolders, hence the recursion. The watch is set before the
    // listing, so a subfolder made in between is either listed or reported as an event.
    int wd = inotify_add_watch(fd_, dir.c_str(), kMask);
    if (wd < 0) {
        error_ = "cannot watch " + dir.string() + ": " + std::strerror(errno);
        return;
    }
    std::error_code ec;
    dirs_[wd] = std::filesystem::relative(dir, root_, ec);
    for (auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_directory(ec)) WatchTree(e.path());
}

std::vector<std::string> ContentWatcher::Poll() {
    std::vector<std::string> changed;
    if (fd_ < 0) return changed;
    std::set<std::string> seen;
    alignas(inotify_event) char buf[16384];
    for (;;) {
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) break;
        for (char* p = buf; p < buf + n;) {
            auto* ev = reinterpret_cast<inotify_event*>(p);
            // Events vary in size: a fixed header, then len bytes of zero-padded name. Stepping on
            // before the checks keeps a continue from meeting the same event again.
            p += sizeof(inotify_event) + ev->len;
            auto dir = dirs_.find(ev->wd);
            if (dir == dirs_.end() || ev->len == 0) continue;
            std::string name = ev->name;
            std::filesystem::path rel = dir->second == "." ? std::filesystem::path(name) : dir->second / name;
            if (ev->mask & IN_ISDIR) {
                if (ev->mask & (IN_CREATE | IN_MOVED_TO)) WatchTree(root_ / rel);
                continue;
            }
            // A new file is reported when it is closed after writing, not when it appears empty.
            if ((ev->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) && IsContentFile(name) && seen.insert(rel.generic_string()).second)
                changed.push_back(rel.generic_string());
        }
    }
    return changed;
}

ContentWatcher::Result ContentWatcher::Reload(Engine& engine, const std::vector<std::string>& changed) {
    Result r;
    if (changed.empty()) return r;
    Scene* active = engine.activeScene();
    const int index = active ? active->buildIndex() : 0;
    AssetDatabase& db = AssetDatabase::Current();
    r.assets = db.BeginReload(changed);
    try {
        // Each changed asset loads on its own first: a catalogue leaves a broken entry empty
        // and loads on, which would swap a running level for nothing.
        for (auto& f : r.assets) db.Load(f);
        for (auto& f : changed) {
            if (std::filesystem::path(f).extension() != ".json") continue;
            Json j = AssetDatabase::ReadJson(f);
            if (j.is_object() && j.contains("kind") && j["kind"] != "scene") db.Load(f);
        }
        // Still inside the try, so a scene that throws while loading also ends in AbortReload.
        // With no handler set, or one that returns false, the scene is rebuilt; a negative build
        // index falls back to scene 0.
        if (!InPlaceReload() || !InPlaceReload()(engine, r.assets)) engine.LoadSceneNow(index < 0 ? 0 : index);
    } catch (const ContentError& e) {
        db.AbortReload();
        r.errors = e.lines();
    } catch (const std::exception& e) {
        db.AbortReload();
        r.errors = {e.what()};
    }
    std::string files;
    for (auto& f : changed) files += (files.empty() ? "" : ", ") + f;
    if (!r.errors.empty()) {
        for (auto& l : r.errors) Log::Error(l);
        Log::Error("--watch: " + files + " did not load; the running content stays (fix the file and save again)");
        return r;
    }
    // Reached only when nothing threw, so a reload that was begun ends in either one commit or one
    // abort.
    db.CommitReload();
    r.reloaded = true;
    Log::Info("--watch: reloaded " + files);
    return r;
}

ContentWatcher::Result ContentWatcher::Update(Engine& engine) { return Reload(engine, Poll()); }

// The static is handed out by reference, so assigning to the result installs the handler for the
// whole process.
ContentWatcher::InPlace& ContentWatcher::InPlaceReload() {
    static InPlace handler;
    return handler;
}

}  // namespace engine
