#pragma once
// Counts every heap allocation of the benchmark process, so a benchmark can show that a steady
// frame makes none. Include it in one source file of a benchmark binary only: it replaces the
// global operator new.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> g_allocations{0};

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace bench_support {

// The allocations made since `before`, per iteration, as the counter "allocs_per_frame".
inline void ReportAllocations(benchmark::State& state, long before) {
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
}

}  // namespace bench_support
