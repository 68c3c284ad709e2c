// Runs a path and its bound in alternating batches within one benchmark, so that both
// see the same machine at the same moment, and reports per operation:
//   path_ns        the path's time (also the benchmark's own time, per batch)
//   bound_ns       the bound's time
//   ratio          path time over bound time
//   allocs_per_op  heap requests made by the path
// Only ratios taken within one run mean anything on a shared machine.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "bench/alloc_counter.h"

namespace bench {

template <typename Path, typename Bound>
void sideBySide(benchmark::State& state, size_t batch, Path&& path, Bound&& bound) {
    using Clock = std::chrono::steady_clock;
    Clock::duration pathTime{};
    Clock::duration boundTime{};
    uint64_t allocs = 0;
    for (auto _ : state) {
        const uint64_t before = allocations();
        const auto a = Clock::now();
        for (size_t i = 0; i < batch; ++i)
            path();
        const auto b = Clock::now();
        allocs += allocations() - before;
        for (size_t i = 0; i < batch; ++i)
            bound();
        const auto c = Clock::now();
        pathTime += b - a;
        boundTime += c - b;
        state.SetIterationTime(std::chrono::duration<double>(b - a).count());
    }
    const double ops = double(state.iterations()) * double(batch);
    const auto ns = [](Clock::duration d) {
        return double(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
    };
    state.counters["path_ns"] = ns(pathTime) / ops;
    state.counters["bound_ns"] = ns(boundTime) / ops;
    state.counters["ratio"] = boundTime.count() ? ns(pathTime) / ns(boundTime) : 0.0;
    state.counters["allocs_per_op"] = double(allocs) / ops;
}

}  // namespace bench
