#include "engine/app/App.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#ifndef __EMSCRIPTEN__
// Authoring and live reload stay on the desktop.
#include "engine/app/AuthoringRun.h"
#include "engine/app/ContentWatcher.h"
#endif
#include "engine/content/AssetDatabase.h"
#include "engine/content/ContentSchema.h"
#include "engine/content/FailedEntries.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/DebugSwitches.h"
#include "engine/core/Log.h"
#include "engine/platform/events/EventLog.h"
#include "engine/platform/events/EventUploader.h"
#include "engine/platform/http/CollectorUrl.h"
#include "engine/platform/http/HttpClient.h"
#include "engine/platform/log/LogFile.h"
#include "engine/platform/savedir/SaveDir.h"
#include "engine/platform/savedir/SaveDirLock.h"
#include "engine/platform/store/SettingsStore.h"

namespace engine {

AppHooks& AppHooks::Get() {
    static AppHooks h;
    return h;
}

namespace {
volatile std::sig_atomic_t g_stopSignal = 0;
volatile std::sig_atomic_t g_stopSignals = 0;

void OnStopSignal(int sig) {
    g_stopSignal = sig;
    // Senders such as timeout(1) deliver one request twice (to the process and its group); a
    // third signal means the shutdown is not wanted any longer: die of it as by default.
    g_stopSignals = g_stopSignals + 1;
    if (g_stopSignals >= 3) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
}

// SIGTERM and SIGINT end the run through its shutdown path: the frame in progress ends, the
// quit hooks run and the store commits.
void InstallStopSignals() {
    g_stopSignal = 0;
    g_stopSignals = 0;
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

// Runs that are not a game (checks, authoring) stop at a signal as any tool does.
void DefaultStopSignals() {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    if (g_stopSignal != 0) std::raise(g_stopSignal);
}

int Fail(int code, const std::string& line) {
    std::fprintf(stderr, "tapstory: %s\n", line.c_str());
    return code;
}

// The bot never plays on the player's save: without --save-dir it gets a fresh folder of its own,
// named on the first line of output. Empty (with the reason) when none can be made.
std::string MakeAutoplaySaveDir(std::string& why) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) {
        why = "no temporary directory: " + ec.message();
        return {};
    }
    std::string pattern = (base / "tapstory-autoplay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        why = "cannot create a folder in " + base.string() + ": " + std::strerror(errno);
        return {};
    }
    return pattern;
}

// Each line once, in the order first seen; and an entry "left empty" because its asset failed to
// load goes when that asset's own lines are there, since they say why.
std::vector<std::string> OnePerProblem(const std::vector<std::string>& lines) {
    static const std::string kAsset = ": asset '", kFailed = "' failed to load; the entry is left empty";
    std::vector<std::string> out;
    for (auto& l : lines)
        if (std::find(out.begin(), out.end(), l) == out.end()) out.push_back(l);
    std::erase_if(out, [&](const std::string& l) {
        if (l.size() < kFailed.size() || l.compare(l.size() - kFailed.size(), kFailed.size(), kFailed) != 0) return false;
        size_t at = l.rfind(kAsset);
        if (at == std::string::npos) return false;
        const std::string asset = l.substr(at + kAsset.size(), l.size() - kFailed.size() - at - kAsset.size());
        return std::any_of(out.begin(), out.end(), [&](const std::string& o) { return o.rfind(asset + ": ", 0) == 0; });
    });
    return out;
}

int PrintContentErrors(const std::vector<std::string>& lines) {
    for (auto& l : lines) std::fprintf(stderr, "%s\n", l.c_str());
    return 2;
}

// A save folder of its own for runs that must never touch the player's progress; removed at
// the end of the run.
// The console's level for one run, put back after it (in-process runs in tests share the log).
class ConsoleLevelScope {
public:
    explicit ConsoleLevelScope(LogLevel level) : before_(Log::ConsoleLevel()) { Log::SetConsoleLevel(level); }
    ~ConsoleLevelScope() { Log::SetConsoleLevel(before_); }
    ConsoleLevelScope(const ConsoleLevelScope&) = delete;
    ConsoleLevelScope& operator=(const ConsoleLevelScope&) = delete;

private:
    LogLevel before_;
};

class TemporarySave {
public:
    bool Make() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tapstory-save-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return false;
        path_ = tmpl;
        return true;
    }
    ~TemporarySave() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The content folder: --content as given; else ./content, or else the one of the source tree
// the program was built in (build/<preset>/tapstory), so a run from inside content/ finds it.
std::string FindContentDir(const CommandLine& cl) {
    std::error_code ec;
    if (cl.contentDirGiven || std::filesystem::is_directory(cl.contentDir, ec)) return cl.contentDir;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return cl.contentDir;
    for (const auto& up : {exe.parent_path() / "content", exe.parent_path().parent_path().parent_path() / "content"})
        if (std::filesystem::is_directory(up / "levels", ec) || std::filesystem::is_regular_file(up / "project.json", ec)) return up.string();
    return cl.contentDir;
}

bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

int FindProjectScene(const std::string& nameOrIndex, std::string& why) {
    Json project = AssetDatabase::ReadJson("project.json");
    const Json& scenes = project.is_object() && project.contains("scenes") ? project["scenes"] : Json();
    const int count = scenes.is_array() ? static_cast<int>(scenes.size()) : 0;
    if (AllDigits(nameOrIndex)) {
        int index = nameOrIndex.size() > 6 ? count : std::stoi(nameOrIndex);
        if (index < count) return index;
        why = "--scene " + nameOrIndex + ": the project has " + std::to_string(count) + " scene" + (count == 1 ? "" : "s");
        return -1;
    }
    std::string known;
    for (int i = 0; i < count; ++i) {
        if (!scenes[i].is_string()) continue;
        const std::string file = scenes[i].get<std::string>();
        std::string name = std::filesystem::path(file).stem().string();
        try {
            Json j = AssetDatabase::ReadJson(file);
            if (j.is_object() && j.contains("name") && j["name"].is_string()) name = j["name"].get<std::string>();
        } catch (const ContentError&) {}  // a broken scene fails with its own errors when it loads
        if (name == nameOrIndex || std::filesystem::path(file).stem().string() == nameOrIndex) return i;
        known += (known.empty() ? "" : ", ") + name;
    }
    why = "--scene " + nameOrIndex + ": no scene of that name (the project's scenes: " + (known.empty() ? "none" : known) + ")";
    return -1;
}

int RunApp(int argc, char** argv) {
    // Static, so that nothing here needs unwinding: the web build's frame loop leaves RunApp's
    // frame in place on the stack only while every caller above it holds nothing to destroy.
    static std::vector<std::string> args;
    args.assign(argv + std::min(argc, 1), argv + argc);
    return RunApp(args);
}

int RunApp(const std::vector<std::string>& args) {
    // First of all: a stop asked for while the run is still starting ends it cleanly too.
    InstallStopSignals();
    CommandLine cl;
    try {
        cl = CommandLine::Parse(args);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "tapstory: %s\n%s", e.what(), CommandLine::Usage());
        return 2;
    }
    if (cl.help) {
        std::fputs(CommandLine::Usage(), stdout);
        return 0;
    }
    auto& hooks = AppHooks::Get();
    if (cl.printSchema || cl.checkContent || !cl.edit.empty()) DefaultStopSignals();
    if (cl.printSchema) {
        // Made from the registered script types, and from the content folder's templates (the
        // node paths an override may name) when there is one.
        const std::string dir = FindContentDir(cl);
        if (std::filesystem::is_directory(dir)) AssetDatabase::SetRoot(dir);
        Engine engine({.fixedFrameTime = 1.0 / 60.0});
        std::fputs((ContentSchema::Generate().dump(2) + "\n").c_str(), stdout);
        return 0;
    }
    const std::string contentDir = FindContentDir(cl);
    if (!std::filesystem::is_directory(contentDir)) return Fail(2, "content directory '" + contentDir + "' not found");
    AssetDatabase::SetRoot(contentDir);
#ifndef __EMSCRIPTEN__
    if (!cl.edit.empty()) return AuthoringRun::Run(cl);
    if (cl.newLevel) return AuthoringRun::NewLevel(cl);
#endif

    try {
        if (cl.checkContent) {
            Engine engine({.fixedFrameTime = 1.0 / 60.0});
            // The loaders log what they skip, and the checks load some files more than once: the
            // log is gathered here instead of printed, so that each problem comes out once.
            std::vector<std::string> errors, warnings;
            // The check is the whole run, so the console stays off to its end.
            Log::SetConsole(false);
            LogCapture capture;
            errors = SceneLoader::CheckAll();
            for (auto& check : hooks.contentChecks) {
                auto more = check(cl);
                errors.insert(errors.end(), more.begin(), more.end());
            }
            for (auto& l : capture.Lines()) {
                if (l.level == LogLevel::Error) errors.push_back(l.text);
                else if (l.level == LogLevel::Warning) warnings.push_back(l.text);
            }
            for (auto& w : OnePerProblem(warnings)) std::fprintf(stderr, "warning: %s\n", Log::StripTags(w).c_str());
            errors = OnePerProblem(errors);
            if (!errors.empty()) return PrintContentErrors(errors);
            std::fprintf(stdout, "content OK\n");
            return 0;
        }
        if (cl.headless && !cl.frames && !cl.seconds && !cl.autoplay)
            return Fail(2, "--headless needs --frames, --seconds or --autoplay to know when to stop");
        if (!cl.screenshot.empty()) {
            std::filesystem::path folder = std::filesystem::path(cl.screenshot).parent_path();
            if (!folder.empty() && !std::filesystem::is_directory(folder))
                return Fail(2, "--screenshot: the folder " + folder.string() + " does not exist");
        }

        if (cl.autoplay && cl.saveDir.empty()) {
            std::string why;
            cl.saveDir = MakeAutoplaySaveDir(why);
            if (cl.saveDir.empty()) return Fail(1, "--autoplay without --save-dir: " + why);
            std::fprintf(stdout, "autoplay: playing on a fresh save in %s (the player's save is not touched; --save-dir DIR to choose)\n",
                         cl.saveDir.c_str());
            std::fflush(stdout);
        }
        // A level preview plays on a save of its own, never the player's.
        TemporarySave temporarySave;
        if (cl.level && cl.saveDir.empty()) {
            if (!temporarySave.Make()) return Fail(1, "--level: cannot make a temporary save folder");
            cl.saveDir = temporarySave.path().string();
        }
        SaveDir::Set(cl.saveDir);
        // A player's terminal gets warnings and errors; every line goes to log.txt (and the F1 console).
        ConsoleLevelScope consoleLevel(cl.verbose ? LogLevel::Debug : LogLevel::Warning);
        LogFileScope logFile;
        if (SaveDirResult dir = SaveDir::Get(); dir.ok()) {
            // Before the store is touched: a second game on the folder would overwrite the first one's progress.
            std::string why;
            if (!SaveDirLock::Process().Acquire(dir.path, why)) return Fail(1, why);
            if (!logFile.Open(dir.path, why)) Log::Warning("log: " + why + "; the log is kept on the console only");
        }
        SettingsStore::OpenCurrent();

        EngineSettings settings;
        if (cl.fixedDt) settings.fixedFrameTime = *cl.fixedDt;
        else if (cl.headless) settings.fixedFrameTime = 1.0 / 60.0;
        if (cl.seed) settings.seed = *cl.seed;
        // Headless pictures have the window's size, so a screenshot shows what a player sees.
        settings.screenWidth = cl.width;
        settings.screenHeight = cl.height;
        Engine engine(settings);
        for (auto& name : cl.debugClasses)
            if (!DebugSwitches::Enable(name)) return Fail(2, "--debug: no class named '" + name + "' has a debug switch");
        struct EventLogScope {
            ~EventLogScope() { EventLog::Close(); }
        } eventLogScope;
        if (EventLog::OpenCurrent()) {
            std::string url = cl.eventsUrl;
            if (url.empty()) {
                url = SettingsStore::Current().GetString(EventLog::kUrlSetting);
                if (!url.empty() && !HttpClient::IsHttpUrl(url)) {
                    Log::WarningF("events: the setting {} is not an http or https URL; no collector", EventLog::kUrlSetting);
                    url.clear();
                }
                if (std::string why = CollectorUrl::CleartextSecret(url); !url.empty() && !why.empty()) {
                    Log::ErrorF("events: the setting {} is refused: {}; no collector", EventLog::kUrlSetting, why);
                    url.clear();
                }
            }
            if (!url.empty()) {
                Log::InfoF("events: sending to the collector at {}", EventUploader::HostOf(url));
                EventLog::SetCollector(url);
            }
        }

        for (auto& f : hooks.onConfigured) f(engine, cl);
        // The first scene and what this run will play with it: an exit code when it cannot be
        // played. A part of it that fails ends the start now, rather than leaving the game
        // waiting for a level it cannot build.
        auto loadContent = [&]() -> std::optional<int> {
            try {
                SceneLoader::InstallProject();
                int first = 0;
                if (!cl.scene.empty()) {
                    std::string why;
                    first = FindProjectScene(cl.scene, why);
                    if (first < 0) return Fail(2, why);
                }
                FailedEntries failed;
                engine.LoadScene(first);
                if (!failed.lines().empty()) return PrintContentErrors(OnePerProblem(failed.lines()));
            } catch (const ContentError& e) { return PrintContentErrors(e.lines()); }
            return std::nullopt;
        };
        std::optional<int> notPlayable;
#ifndef __EMSCRIPTEN__
        if (!cl.headless && hooks.windowRunner && hooks.windowPreparer) {
            // The window and its GL context are made while the content loads on a helper
            // thread: neither needs the other, and nothing else touches the engine meanwhile.
            std::exception_ptr error;
            std::thread loader([&] {
                try {
                    notPlayable = loadContent();
                } catch (...) { error = std::current_exception(); }
            });
            hooks.windowPreparer(cl);
            loader.join();
            if ((error || notPlayable) && hooks.windowDiscarder) hooks.windowDiscarder();
            if (error) std::rethrow_exception(error);
        } else
#endif
            notPlayable = loadContent();
        if (notPlayable) return *notPlayable;
        try {
            for (auto& f : hooks.onStarted) f(engine, cl);
        } catch (const ContentError& e) { return PrintContentErrors(e.lines()); }

#ifndef __EMSCRIPTEN__
        std::unique_ptr<ContentWatcher> watcher;
        if (cl.watch) {
            watcher = std::make_unique<ContentWatcher>(contentDir);
            if (!watcher->ok()) return Fail(1, "--watch: " + watcher->error());
            Log::Info("--watch: watching " + contentDir + " for changes");
        }
#endif
        auto shouldStop = [&]() {
            if (g_stopSignal != 0) return true;
#ifndef __EMSCRIPTEN__
            if (watcher) watcher->Update(engine);
#endif
            if (engine.quitRequested()) return true;
            if (cl.frames && engine.time().frameCount >= static_cast<uint64_t>(*cl.frames)) return true;
            if (cl.seconds && engine.time().time + 1e-9 >= *cl.seconds) return true;
            for (auto& d : hooks.isDone)
                if (d()) return true;
            return false;
        };

        int code = 0;
        if (!cl.headless && hooks.windowRunner) {
            code = hooks.windowRunner(engine, cl, shouldStop);
        } else {
            if (!cl.headless) Log::Warning("this build has no window; running headless");
            bool pictures = hooks.headlessRenderer && hooks.headlessRenderer(engine, cl);
            if (!cl.screenshot.empty() && !pictures) Log::Warning("no offscreen renderer is available: no screenshot will be written");
            if (!cl.headless && !cl.frames && !cl.seconds && !cl.autoplay) cl.seconds = 10;
            while (!shouldStop()) {
                engine.RunFrame();
                for (auto& f : hooks.afterFrame) f(engine, cl);
            }
            if (!cl.screenshot.empty() && pictures && hooks.screenshot && !hooks.screenshot(cl.screenshot))
                Log::Error("could not write the screenshot " + cl.screenshot);
        }
        const int stopSignal = g_stopSignal;
        engine.DeliverQuit();
        SettingsStore& store = SettingsStore::Current();
        const bool saved = store.CommitNow() || !store.HasUnsavedChanges();
        if (stopSignal != 0) {
            // A stop that loses progress is a warning, so the terminal shows it beside the failure.
            const std::string line = fmt::format("stopped by {}; {}", stopSignal == SIGTERM ? "SIGTERM" : "SIGINT",
                                                 saved ? "progress is saved" : "progress could not be saved");
            if (saved) Log::Info(line);
            else Log::Warning(line);
        }
        if (!saved && code == 0) {
            const std::string where = store.FilePath().empty() ? std::string("a save folder") : store.FilePath().string();
            return Fail(1, fmt::format("{} could not be saved to {}: {}", store.NeverSaved() ? "the progress of this run" : "progress since the last save",
                                       where, store.LastCommitError()));
        }
        return code;
    } catch (const ContentError& e) { return PrintContentErrors(e.lines()); } catch (const std::exception& e) {
        return Fail(1, e.what());
    }
}

}  // namespace engine
