#include "engine/app/App.h"

#include <cstdio>
#include <filesystem>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ContentSchema.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/DebugSwitches.h"
#include "engine/core/Log.h"
#include "engine/platform/SaveDir.h"
#include "engine/platform/SettingsStore.h"

namespace engine {

AppHooks& AppHooks::Get() {
    static AppHooks h;
    return h;
}

namespace {
int Fail(int code, const std::string& line) {
    std::fprintf(stderr, "tapstory: %s\n", line.c_str());
    return code;
}

int PrintContentErrors(const std::vector<std::string>& lines) {
    for (auto& l : lines) std::fprintf(stderr, "%s\n", l.c_str());
    return 2;
}
}  // namespace

int RunApp(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return RunApp(args);
}

int RunApp(const std::vector<std::string>& args) {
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
    if (cl.printSchema) {
        // Made from the registered script types alone: no content folder is read.
        Engine engine({.fixedFrameTime = 1.0 / 60.0});
        std::fputs((ContentSchema::Generate().dump(2) + "\n").c_str(), stdout);
        return 0;
    }
    if (!std::filesystem::is_directory(cl.contentDir)) return Fail(2, "content directory '" + cl.contentDir + "' not found");
    AssetDatabase::SetRoot(cl.contentDir);

    try {
        if (cl.checkContent) {
            Engine engine({.fixedFrameTime = 1.0 / 60.0});
            std::vector<std::string> errors = SceneLoader::CheckAll();
            for (auto& check : hooks.contentChecks) {
                auto more = check(cl);
                errors.insert(errors.end(), more.begin(), more.end());
            }
            if (!errors.empty()) return PrintContentErrors(errors);
            std::fprintf(stdout, "content OK\n");
            return 0;
        }
        if (cl.headless && !cl.frames && !cl.seconds && !cl.autoplay)
            return Fail(2, "--headless needs --frames, --seconds or --autoplay to know when to stop");

        SaveDir::Set(cl.saveDir);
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

        for (auto& f : hooks.onConfigured) f(engine, cl);
        try {
            SceneLoader::InstallProject();
            engine.LoadScene(0);
        } catch (const ContentError& e) { return PrintContentErrors(e.lines()); }
        for (auto& f : hooks.onStarted) f(engine, cl);

        auto shouldStop = [&]() {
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
            while (!shouldStop()) engine.RunFrame();
            if (!cl.screenshot.empty() && pictures && hooks.screenshot && !hooks.screenshot(cl.screenshot))
                Log::Error("could not write the screenshot " + cl.screenshot);
        }
        engine.DeliverQuit();
        SettingsStore::Current().Commit();
        return code;
    } catch (const ContentError& e) { return PrintContentErrors(e.lines()); } catch (const std::exception& e) {
        return Fail(1, e.what());
    }
}

}  // namespace engine
