// Packing and unpacking 1 MiB of mixed fields.
#include <benchmark/benchmark.h>

#include <string>

#include "roomweb/brixpack.h"

namespace {

constexpr size_t kTarget = 1 << 20;
const std::string kText(50, 's');

void pack(brix::PackBuffer& buffer) {
    brix::Pack p(buffer);
    while (p.size() < kTarget)
        p.push_uint16(7).push_uint32(0xDEADBEEF).push_uint64(42).push_varstr(kText);
}

void BM_Pack1MiB(benchmark::State& state) {
    for (auto _ : state) {
        brix::PackBuffer buffer;
        pack(buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTarget));
}
BENCHMARK(BM_Pack1MiB);

void BM_Unpack1MiB(benchmark::State& state) {
    brix::PackBuffer buffer;
    pack(buffer);
    for (auto _ : state) {
        brix::Unpack u(buffer.data(), buffer.size());
        uint64_t sum = 0;
        while (!u.empty()) {
            sum += u.pop_uint16();
            sum += u.pop_uint32();
            sum += u.pop_uint64();
            sum += u.pop_varstr().second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_Unpack1MiB);

}  // namespace
