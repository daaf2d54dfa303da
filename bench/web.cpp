// The web build (build/web/dist, from scripts/build-web.sh) in headless chromium on SwiftShader,
// served from 127.0.0.1 by the local server, against the desktop at the same screen size:
//   WebLoadToFirstFrame        navigation start to the first drawn frame, a fresh browser each time
//                              (target: at most 2 s)
//   WebStartScreenFrame        one frame of the tap-to-start screen at 390 x 844 in the page, the
//                              WebGL work finished (a pixel read back) inside the frame
//   DesktopStartScreenFrame    the same screen offscreen on the desktop renderer, glFinish inside
//                              (target: the page's frame at most 2x this one)
//   WebBotSpeed/N              the bot over N levels with a fixed frame time and no drawing;
//                              counter game_s_per_wall_s (target: at least 300), after a first
//                              run in the same browser (cold_game_s_per_wall_s)
// scripts/web-figures.sh runs this and adds the download size (wasm + data, gzip).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/webserve/WebServer.h"
#include "engine/app/Headless.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/savedir/SaveDir.h"
#include "engine/platform/store/SettingsStore.h"
#include "support/BrowserPage.h"
#include "support/Chromium.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kWebDir = fs::path(TAPSTORY_SOURCE_DIR) / "build/web/dist";

fs::path TempDir(const std::string& tag) {
    auto d = fs::temp_directory_path() / ("tapstory-bench-web-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// The server on a free port for the whole benchmark.
struct Site {
    std::unique_ptr<webserve::WebServer> server;
    std::string error;
    Site() {
        if (!fs::exists(kWebDir / "index.html")) {
            error = "no web build in " + kWebDir.string() + ": run scripts/build-web.sh";
            return;
        }
        webserve::WebServer::Settings s;
        s.root = kWebDir;
        s.port = 0;
        server = std::make_unique<webserve::WebServer>(s);
        if (!server->Start(error)) server.reset();
    }
    std::string Url(const std::string& query) const { return server->Url("/index.html?" + query); }
};

void BM_WebLoadToFirstFrame(benchmark::State& state) {
    Site site;
    if (!site.server) return state.SkipWithError(site.error.c_str());
    const fs::path dir = TempDir("load");
    for (auto _ : state) {
        try {
            testing_support::Chromium browser(dir / "profile", dir / "chromium.log");
            testing_support::BrowserPage page(browser);
            page.Open(site.Url("sw=0"));
            if (!page.WaitFor("window.tapstory && window.tapstory.firstFrame !== null", 30s))
                return state.SkipWithError("no first frame within 30 s");
            // performance.now() counts from the navigation's start.
            state.SetIterationTime(page.Eval("window.tapstory.firstFrame").get<double>() / 1000);
        } catch (const std::exception& e) {
            return state.SkipWithError(e.what());
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_WebLoadToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Times each animation-frame callback of the page with one pixel read back inside it: the read
// waits for the GPU process to finish every command before it (gl.finish need not), so the
// software rasteriser's work counts as it does on the desktop.
const char* const kFrameTimer = R"(
window.__frameMs = [];
const getContext = HTMLCanvasElement.prototype.getContext;
HTMLCanvasElement.prototype.getContext = function (...a) { const c = getContext.apply(this, a); if (c && a[0] === 'webgl2') window.__gl = c; return c; };
const raf = window.requestAnimationFrame.bind(window);
window.requestAnimationFrame = cb => raf(t => {
  const s = performance.now(); cb(t);
  if (window.__gl) { const gl = window.__gl; gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4)); }
  if (window.tapstory && window.tapstory.game === 'start') window.__frameMs.push(performance.now() - s);
});
)";

void BM_WebStartScreenFrame(benchmark::State& state) {
    Site site;
    if (!site.server) return state.SkipWithError(site.error.c_str());
    const fs::path dir = TempDir("frame");
    std::vector<double> ms;
    try {
        testing_support::Chromium browser(dir / "profile", dir / "chromium.log");
        testing_support::BrowserPage page(browser);
        page.AddInitScript(kFrameTimer);
        page.Open(site.Url("sw=0"));
        if (!page.WaitFor("window.__frameMs && window.__frameMs.length >= 330", 60s)) return state.SkipWithError("fewer than 330 frames in 60 s");
        // The first 30 frames still load and lay out.
        for (auto& v : page.Eval("window.__frameMs.slice(30, 330)")) ms.push_back(v.get<double>());
    } catch (const std::exception& e) {
        return state.SkipWithError(e.what());
    }
    size_t i = 0;
    for (auto _ : state) state.SetIterationTime(ms[i++ % ms.size()] / 1000);
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    fs::remove_all(dir);
}
BENCHMARK(BM_WebStartScreenFrame)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_DesktopStartScreenFrame(benchmark::State& state) {
    engine::Log::SetConsole(false);
    std::string why;
    if (!engine::Headless::Start(&why)) return state.SkipWithError(("no offscreen GL: " + why).c_str());
    const fs::path dir = TempDir("desktop");
    engine::SaveDir::Set(dir);
    engine::SettingsStore::OpenCurrent(dir);
    engine::AssetDatabase::SetRoot(std::string(TAPSTORY_SOURCE_DIR) + "/content");
    {
        engine::Engine e({.fixedFrameTime = 1.0 / 60.0, .screenWidth = 390, .screenHeight = 844});
        engine::SceneLoader::InstallProject();
        e.LoadScene(0);
        e.RunFrames(30);
        for (auto _ : state) {
            e.RunFrame();
            glFinish();
        }
    }
    engine::SettingsStore::ResetCurrent();
    engine::SaveDir::Reset();
    engine::Headless::Stop();
    fs::remove_all(dir);
}
BENCHMARK(BM_DesktopStartScreenFrame)->Unit(benchmark::kMillisecond);

// One browser for all runs: the first (counter cold_game_s_per_wall_s) also waits for the
// browser to compile the wasm's hot code with its optimising tier, the later ones are measured.
void BM_WebBotSpeed(benchmark::State& state) {
    Site site;
    if (!site.server) return state.SkipWithError(site.error.c_str());
    const fs::path dir = TempDir("bot");
    double game = 0, wall = 0;
    try {
        testing_support::Chromium browser(dir / "profile", dir / "chromium.log");
        testing_support::BrowserPage page(browser);
        auto run = [&](double& g, double& w) {
            page.Open(site.Url("sw=0&autoplay=1&levels=" + std::to_string(state.range(0)) + "&seed=1&headless=1"));
            if (!page.WaitFor("window.tapstory && window.tapstory.done", 180s)) return false;
            g = page.Eval("window.tapstory.simTime").get<double>();
            w = page.Eval("window.tapstory.wallTime").get<double>();
            return true;
        };
        double coldGame = 0, coldWall = 0;
        if (!run(coldGame, coldWall)) return state.SkipWithError("the bot did not finish in 180 s");
        state.counters["cold_game_s_per_wall_s"] = coldWall > 0 ? coldGame / coldWall : 0;
        for (auto _ : state) {
            double g = 0, w = 0;
            if (!run(g, w)) return state.SkipWithError("the bot did not finish in 180 s");
            game += g;
            wall += w;
            state.SetIterationTime(w);
        }
    } catch (const std::exception& e) {
        return state.SkipWithError(e.what());
    }
    state.counters["game_s"] = game / static_cast<double>(state.iterations());
    state.counters["game_s_per_wall_s"] = wall > 0 ? game / wall : 0;
    fs::remove_all(dir);
}
BENCHMARK(BM_WebBotSpeed)->Arg(3)->Arg(10)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
