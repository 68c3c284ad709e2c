// LogRecord at a disabled level costs only the level test; an enabled line of 100
// characters does not allocate.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/alloc_counter.h"
#include "kzbase/log.h"
#include "kzbase/testing.h"
#include "roomweb/logrecord.h"

namespace {

// A log object that keeps nothing, so that the benchmark measures the record alone.
class NullLog : public LogExport {
public:
    bool enabled = true;
    void write(uint16_t, const char*, const char*, uint16_t, const char*, const char16_t* text,
               const char*) override {
        benchmark::DoNotOptimize(text);
    }
    bool isLevelEnabled(uint16_t) override { return enabled; }
};

void reportAllocations(benchmark::State& state, uint64_t before) {
    state.counters["allocs_per_line"] = benchmark::Counter(double(bench::allocations() - before),
                                                           benchmark::Counter::kAvgIterations);
}

void BM_LogRecordDisabled(benchmark::State& state) {
    NullLog log;
    log.enabled = false;
    const std::string value(40, 'v');
    const uint64_t before = bench::allocations();
    for (auto _ : state) {
        LogRecord("bench", 1, __FILE__, __LINE__, __PRETTY_FUNCTION__, &log)
            << "key=" << value << ", n=" << 12345u << ", d=" << 3.25;
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_LogRecordDisabled);

void BM_LogRecordEnabled100Chars(benchmark::State& state) {
    NullLog log;
    const std::string value(70, 'v');  // with the other pieces, a line of 100 characters
    const uint64_t before = bench::allocations();
    for (auto _ : state) {
        LogRecord("bench", 1, __FILE__, __LINE__, __PRETTY_FUNCTION__, &log)
            << "key=" << value << ", n=" << 12345u << ", d=" << 3.25 << ", ok=" << true;
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_LogRecordEnabled100Chars);

}  // namespace
