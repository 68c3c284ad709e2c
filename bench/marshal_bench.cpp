// The marshalling packer and unpacker over 1 MiB of records (u8, u16, u32, u64 and a text
// of 64 to 256 bytes), each next to memcpy of the same bytes. The packer is sized to hold
// them all, so growth (exact-fit) never runs; texts are popped into one reused string.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/sidebyside.h"
#include "roomweb/messaging/marshal/zpk-pack.h"

namespace {

constexpr size_t kTarget = 1 << 20;
constexpr uint32_t kRecordFixed = 1 + 2 + 4 + 8 + 2;

// Texts of 64 to 256 bytes, in a fixed order.
std::vector<std::string> makeTexts() {
    std::vector<std::string> texts;
    size_t total = 0;
    for (uint32_t i = 0; total < kTarget; ++i) {
        texts.emplace_back(64 + (i * 37) % 193, char('a' + i % 26));
        total += kRecordFixed + texts.back().size();
    }
    return texts;
}

const std::vector<std::string>& texts() {
    static const std::vector<std::string> t = makeTexts();
    return t;
}

uint32_t packedSize() {
    uint32_t size = 0;
    for (const std::string& t : texts())
        size += kRecordFixed + uint32_t(t.size());
    return size;
}

MarshalResult pack(MarshalPacker& p) {
    MarshalResult r = 0;
    uint32_t i = 0;
    for (const std::string& t : texts()) {
        r |= p.pushUint8(uint8_t(i));
        r |= p.pushUint16(uint16_t(i));
        r |= p.pushUint32(i);
        r |= p.pushUint64(uint64_t(i) << 20);
        r |= p.pushString(t);
        ++i;
    }
    return r;
}

uint64_t unpack(const MarshalPacker& packed, std::string& text) {
    MarshalUnpacker u(packed.data(), packed.length());
    uint64_t sum = 0;
    uint8_t a = 0;
    uint16_t b = 0;
    uint32_t c = 0;
    uint64_t d = 0;
    while (u.remaining() != 0) {
        if (u.popUint8(a) | u.popUint16(b) | u.popUint32(c) | u.popUint64(d) | u.popString(text))
            break;
        sum += a + b + c + d + text.size();
    }
    return sum;
}

// The records packed once, for both benchmarks.
const MarshalPacker& packedRecords() {
    static const MarshalPacker* packed = [] {
        auto* p = new MarshalPacker(packedSize(), packedSize(), false);
        pack(*p);
        return p;
    }();
    return *packed;
}

// memcpy of the packed bytes into a buffer made once.
struct Copy {
    explicit Copy(const MarshalPacker& from)
        : source(from.data()), size(from.length()), target(from.length(), 1) {}
    void operator()() {
        std::memcpy(target.data(), source, size);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    const uint8_t* source;
    size_t size;
    std::vector<uint8_t> target;
};

void BM_MarshalPack1MiB_vsMemcpy(benchmark::State& state) {
    const MarshalPacker& packed = packedRecords();
    const uint32_t size = packed.length();
    Copy copy(packed);
    bench::sideBySide(
        state, 1,
        [size] {
            MarshalPacker packer(size, size, false);
            benchmark::DoNotOptimize(pack(packer));
            benchmark::DoNotOptimize(packer.data());
        },
        copy);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_MarshalPack1MiB_vsMemcpy)->UseManualTime();

void BM_MarshalUnpack1MiB_vsMemcpy(benchmark::State& state) {
    const MarshalPacker& packed = packedRecords();
    const uint32_t size = packed.length();
    Copy copy(packed);
    std::string text;
    bench::sideBySide(
        state, 1, [&] { benchmark::DoNotOptimize(unpack(packed, text)); }, copy);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_MarshalUnpack1MiB_vsMemcpy)->UseManualTime();

}  // namespace
