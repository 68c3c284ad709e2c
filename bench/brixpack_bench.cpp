// Packing and unpacking 1 MiB of mixed fields next to memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/sidebyside.h"
#include "roomweb/core/brixpack.h"

namespace {

// Packing stops at the first whole record that reaches this size, so the buffer overshoots by less
// than one record.
constexpr size_t kTarget = 1 << 20;
const std::string kText(50, 's');

// Appends only whole records, so unpack can read record by record until the buffer is empty.
void pack(brix::PackBuffer& buffer) {
    brix::Pack p(buffer);
    while (p.size() < kTarget) {
        p.push_uint8(3).push_uint16(7).push_uint32(0xDEADBEEF).push_uint64(42).push_varstr(kText);
    }
}

// Pops the fields in the order pack pushed them and sums what they return, so the work has a
// result to keep.
uint64_t unpack(const brix::PackBuffer& buffer) {
    brix::Unpack u(buffer.data(), buffer.size());
    uint64_t sum = 0;
    while (!u.empty()) {
        sum += u.pop_uint8();
        sum += u.pop_uint16();
        sum += u.pop_uint32();
        sum += u.pop_uint64();
        sum += u.pop_varstr().second;
    }
    return sum;
}

// memcpy of the packed bytes into a buffer made once.
struct Copy {
    explicit Copy(const brix::PackBuffer& from)
        : source(from.data()), size(from.size()), target(from.size(), 1) {}
    void operator()() {
        std::memcpy(target.data(), source, size);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    const char* source;
    size_t size;
    std::vector<char> target;
};

void BM_Pack1MiB_vsMemcpy(benchmark::State& state) {
    brix::PackBuffer packed;
    // Packed once, so the copy moves the same number of bytes that the path handles.
    pack(packed);
    Copy copy(packed);
    bench::sideBySide(
        state, 1,
        [] {
            // A fresh buffer on every run, so each pack also pays for growing its buffer.
            brix::PackBuffer buffer;
            pack(buffer);
            benchmark::DoNotOptimize(buffer.data());
        },
        copy);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(packed.size()));
}
BENCHMARK(BM_Pack1MiB_vsMemcpy)->UseManualTime();

void BM_Unpack1MiB_vsMemcpy(benchmark::State& state) {
    brix::PackBuffer packed;
    pack(packed);
    Copy copy(packed);
    bench::sideBySide(
        state, 1, [&] { benchmark::DoNotOptimize(unpack(packed)); }, copy);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(packed.size()));
}
BENCHMARK(BM_Unpack1MiB_vsMemcpy)->UseManualTime();

}  // namespace
