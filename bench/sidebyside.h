// Runs a path and its bound in alternating batches within one benchmark, so that both
// see the same machine at the same moment, each going first in every other round, and
// reports per operation:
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

// For paths that change what they work on: path(op) and bound(op) are given the index of
// the operation (counting on across batches), and undo(round) runs after each pair of
// batches, untimed, to put back what both changed. sideBySide below is the plain form.
template <typename Path, typename Bound, typename Undo>
void sideBySideRounds(benchmark::State& state, size_t batch, Path&& path, Bound&& bound,
                      Undo&& undo) {
    using Clock = std::chrono::steady_clock;
    Clock::duration pathTime{};
    Clock::duration boundTime{};
    uint64_t allocs = 0;
    size_t round = 0;
    const auto timePath = [&](size_t first) {
        const uint64_t before = allocations();
        const auto start = Clock::now();
        for (size_t i = 0; i < batch; ++i)
            path(first + i);
        const auto end = Clock::now();
        allocs += allocations() - before;
        return end - start;
    };
    const auto timeBound = [&](size_t first) {
        const auto start = Clock::now();
        for (size_t i = 0; i < batch; ++i)
            bound(first + i);
        return Clock::now() - start;
    };
    for (auto _ : state) {
        const size_t first = round * batch;
        // Whichever runs second finds the caches and the clock speed the first one left:
        // the two take turns at going first.
        Clock::duration pathRun{}, boundRun{};
        if (round % 2 == 0) {
            pathRun = timePath(first);
            boundRun = timeBound(first);
        } else {
            boundRun = timeBound(first);
            pathRun = timePath(first);
        }
        undo(round++);
        pathTime += pathRun;
        boundTime += boundRun;
        state.SetIterationTime(std::chrono::duration<double>(pathRun).count());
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

template <typename Path, typename Bound>
void sideBySide(benchmark::State& state, size_t batch, Path&& path, Bound&& bound) {
    sideBySideRounds(
        state, batch, [&](size_t) { path(); }, [&](size_t) { bound(); }, [](size_t) {});
}

}  // namespace bench
