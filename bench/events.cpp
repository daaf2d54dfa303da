// The event pipeline. Targets (release build):
// - sending an event costs the frame thread at most 1 us (no disk or network call inside);
// - the end-of-frame write of a frame's lines (one write call, no sync) at most 10 us;
// - the frame that takes the file past its cap is reported (no target: once per 1,000 events);
// - 10,000 queued events reach a collector on 127.0.0.1 in at most 200 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <string>

#include <httplib.h>

#include "engine/core/Log.h"
#include "engine/platform/events/EventLog.h"
#include "engine/platform/events/EventSink.h"
#include "engine/platform/events/EventUploader.h"

namespace {

namespace fs = std::filesystem;

struct ScratchLog {
    ScratchLog() {
        engine::Log::SetConsole(false);
        std::string t = (fs::temp_directory_path() / "tapstory-bench-events-XXXXXX").string();
        dir = mkdtemp(t.data());
        engine::EventLog::Reset();
        engine::EventLog::Open(dir);
    }
    ~ScratchLog() {
        engine::EventLog::Reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

// One Send as a level start makes it; the frame's lines are written every 64 sends, outside
// the timing, so the pending list stays the size of a busy frame's.
void BM_SendEvent(benchmark::State& state) {
    ScratchLog log;
    const engine::EventSink sink("analytics");
    int n = 0;
    for (auto _ : state) {
        sink.Send("progression", "level12", "start");
        if (++n == 64) {
            state.PauseTiming();
            engine::EventLog::Flush();
            n = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SendEvent);

// The end of a frame that sent range(0) events: format the lines and write them in one call.
// The cap is lifted: this many frames would pass it within a second, and the frame that does
// is measured below.
void BM_FrameEndWrite(benchmark::State& state) {
    ScratchLog log;
    engine::EventLog::SetCap(std::numeric_limits<size_t>::max(), std::numeric_limits<size_t>::max());
    const engine::EventSink analytics("analytics"), social("social");
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) (i % 2 ? social : analytics).Send("app_event", "Completed level 12");
        // Timed by hand around the flush alone: pausing the benchmark's clocks costs more than a
        // few lines.
        const auto t0 = std::chrono::steady_clock::now();
        engine::EventLog::Flush();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}
BENCHMARK(BM_FrameEndWrite)->Arg(1)->Arg(4)->Arg(16)->UseManualTime();

// The end of the frame whose line takes a full file past its cap: the oldest tenth goes, by
// copying the rest to a new file. At the default cap this is once every 1,000 events.
void BM_FrameEndPastTheCap(benchmark::State& state) {
    ScratchLog log;
    const engine::EventSink sink("analytics");
    auto fill = [&](size_t n) {
        for (size_t i = 1; i <= n; ++i) {
            sink.Send("app_event", "Completed level 12");
            if (i % 16 == 0) engine::EventLog::Flush();
        }
        engine::EventLog::Flush();
    };
    fill(engine::EventLog::kMaxEvents);
    for (auto _ : state) {
        sink.Send("app_event", "Completed level 12");
        const auto t0 = std::chrono::steady_clock::now();
        engine::EventLog::Flush();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        fill(engine::EventLog::kMaxEvents / 10);  // full again
    }
}
BENCHMARK(BM_FrameEndPastTheCap)->Unit(benchmark::kMillisecond)->UseManualTime();

// 10,000 queued events to a collector that accepts them (keep-alive, as a real one).
void BM_DrainTenThousandToALocalCollector(benchmark::State& state) {
    httplib::Server server;
    size_t received = 0;
    std::mutex m;
    server.Post("/ingest", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(m);
        received += static_cast<size_t>(std::count(req.body.begin(), req.body.end(), '\n'));
        res.status = 200;
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A backlog of 10,000 events on disk, as after a long time offline.
    ScratchLog log;
    const engine::EventSink sink("analytics");
    for (int i = 0; i < 10000; ++i) sink.Send("progression", "level12", "complete");
    engine::EventLog::Flush();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/ingest";
    for (auto _ : state) {
        state.PauseTiming();
        {
            std::lock_guard lock(m);
            received = 0;
        }
        // The mark back to zero, so the whole file is the backlog again.
        engine::EventLog::Reset();
        fs::remove(log.dir / engine::EventLog::kStateFileName);
        engine::EventLog::Open(log.dir);
        state.ResumeTiming();
        engine::EventLog::SetCollector(url);  // the batches go one after another; each one moves the stored mark
        while (engine::EventLog::Collector()->SentUpTo() < 10000) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    server.stop();
    t.join();
    if (received != 10000) state.SkipWithError("not every event arrived");
}
BENCHMARK(BM_DrainTenThousandToALocalCollector)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
