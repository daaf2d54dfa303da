// The network time path. Targets (release build):
// - a frame with a request in flight costs at most 1 us more than one without;
// - TimeManager's per-frame clock advance costs at most 100 ns;
// - quitting with a request in flight ends within 100 ms;
// - with the endpoint blackholed, process start to the end of the first headless frame
//   stays within 50 ms (BM_ProgramFirstFrame, the real program as a subprocess).
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/http/HttpClient.h"
#include "engine/core/Log.h"
#include "engine/platform/store/SettingsStore.h"
#include "game/rewards/TimeManager.h"
#include "support/HttpTestServer.h"

namespace {

// A scene of 200 nodes with a script each, so a frame does some ordinary work.
std::unique_ptr<engine::Engine> MakeEngine() {
    engine::Log::SetConsole(false);
    auto eng = std::make_unique<engine::Engine>(engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0});
    eng->CreateScene("Bench", 0);
    for (int i = 0; i < 200; ++i) eng->AddToScene(std::make_unique<engine::Node>("N" + std::to_string(i)));
    return eng;
}

void BM_FrameNoRequest(benchmark::State& state) {
    auto eng = MakeEngine();
    for (auto _ : state) eng->RunFrame();
}
BENCHMARK(BM_FrameNoRequest);

void BM_FrameRequestsInFlight(benchmark::State& state) {
    testing_support::SilentServer silent;
    auto eng = MakeEngine();
    std::vector<std::shared_ptr<engine::HttpCall>> calls;
    for (int i = 0; i < state.range(0); ++i) {
        engine::HttpRequest r = engine::HttpRequest::Get(silent.Url());
        r.timeout = std::chrono::hours(1);
        r.connectTimeout = std::chrono::hours(1);
        calls.push_back(engine::HttpClient::Current().Send(std::move(r)));
    }
    for (auto _ : state) eng->RunFrame();
    if (engine::HttpClient::Current().inFlight() != calls.size()) state.SkipWithError("a request ended early");
}
BENCHMARK(BM_FrameRequestsInFlight)->Arg(1)->Arg(8);

void BM_TimeManagerClockAdvance(benchmark::State& state) {
    auto eng = MakeEngine();
    TimeManager::netTimeUrl = "http://127.0.0.1:9/";
    auto* tm = eng->AddToScene(std::make_unique<engine::Node>("TimeManager"))->AddScript<TimeManager>();
    tm->internetTime = TimeStamp::FromUnixMilliseconds(1'704'067'200'000);
    tm->isInternetTimeExist = true;
    tm->sw.Start();
    for (auto _ : state) tm->OnUpdate();
    benchmark::DoNotOptimize(tm->internetTime);
}
BENCHMARK(BM_TimeManagerClockAdvance);

void BM_QuitWithRequestInFlight(benchmark::State& state) {
    testing_support::SilentServer silent;
    for (auto _ : state) {
        auto eng = MakeEngine();
        engine::HttpClient::Current().Send(engine::HttpRequest::Get(silent.Url()));
        eng->RunFrame();
        auto t0 = std::chrono::steady_clock::now();
        eng->DeliverQuit();
        eng.reset();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}
BENCHMARK(BM_QuitWithRequestInFlight)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The real program: start, load the shipped content, one headless frame, exit.
void BM_ProgramFirstFrame(benchmark::State& state) {
    testing_support::SilentServer silent;
    const std::string url = state.range(0) ? silent.Url() : "http://127.0.0.1:9/";
    const std::string bin = std::string(TAPSTORY_SOURCE_DIR) + "/build/release/tapstory";
    const std::string cmd = "'" + bin + "' --headless --frames 1 --save-dir /tmp/tapstory-bench-net --content '" +
                            std::string(TAPSTORY_SOURCE_DIR) + "/content' --net-time-url '" + url + "' >/dev/null 2>&1";
    for (auto _ : state) {
        int status = std::system(cmd.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the program failed");
    }
    state.SetLabel(state.range(0) ? "blackholed endpoint" : "refused endpoint");
}
BENCHMARK(BM_ProgramFirstFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
