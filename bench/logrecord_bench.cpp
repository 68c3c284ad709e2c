// Log statements next to their bounds: a statement at a disabled level next to the
// owner's level query and a plain level test; enabled lines of 511 units of each kind
// of text next to a copy of the same units.
#include <benchmark/benchmark.h>

#include <QString>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "bench/nulllog.h"
#include "bench/sidebyside.h"
#include "kzbase/log.h"
#include "kzbase/testing.h"
#include "roomweb/core/logrecord.h"

namespace {

constexpr size_t kDisabledBatch = 1000;
constexpr size_t kLineBatch = 100;

// Six appends, two of them QString, written where the loop runs, as a statement sits in
// the function that logs.
#define DISABLED_STATEMENT \
    LUMO_LOG("cefchannel", 1) << "url=" << url << ", name=" << name << ", sid=" << 87654321u

void BM_LogDisabled_vsOwnerLevelQuery(benchmark::State& state) {
    LogExport* owner = bench::disabledModuleLog();
    const QString url = QStringLiteral("https://channel.lumo.example/room/1234");
    const QString name = QStringLiteral("Alice");
    bench::sideBySide(
        state, kDisabledBatch, [&] { DISABLED_STATEMENT; },
        [&] { benchmark::DoNotOptimize(owner->isLevelEnabled(1)); });
}
BENCHMARK(BM_LogDisabled_vsOwnerLevelQuery)->UseManualTime();

void BM_LogDisabled_vsPlainLevelTest(benchmark::State& state) {
    bench::disabledModuleLog();
    const QString url = QStringLiteral("https://channel.lumo.example/room/1234");
    const QString name = QStringLiteral("Alice");
    std::atomic<uint64_t> disabledLevels{1u << 1};
    bench::sideBySide(
        state, kDisabledBatch, [&] { DISABLED_STATEMENT; },
        [&] {
            benchmark::DoNotOptimize(
                !(disabledLevels.load(std::memory_order_relaxed) & (uint64_t(1) << 1)));
        });
}
BENCHMARK(BM_LogDisabled_vsPlainLevelTest)->UseManualTime();

// The two level queries that a statement makes, at construction and at flush, alone: the
// least that a disabled statement can cost.
void BM_LogDisabledFloor_TwoOwnerLevelQueries_vsOwnerLevelQuery(benchmark::State& state) {
    LogExport* owner = bench::disabledModuleLog();
    bench::sideBySide(
        state, kDisabledBatch,
        [&] {
            benchmark::DoNotOptimize(owner->isLevelEnabled(1));
            benchmark::DoNotOptimize(owner->isLevelEnabled(1));
        },
        [&] { benchmark::DoNotOptimize(owner->isLevelEnabled(1)); });
}
BENCHMARK(BM_LogDisabledFloor_TwoOwnerLevelQueries_vsOwnerLevelQuery)->UseManualTime();

// 506 units of the payload after the 5 units of "line=".
const std::string kAscii = [] {
    std::string s;
    while (s.size() < 506)
        s += "ab=cd, ";
    s.resize(506);
    return s;
}();
// "你好ab" repeated in the client code page: 4 units from 6 bytes.
const std::string kCodePage = [] {
    std::string s;
    for (int i = 0; i < 126; ++i)
        s += "\xc4\xe3\xba\xc3"
             "ab";
    return s + "ab";
}();
const std::wstring kWide = [] {
    std::wstring s;
    for (int i = 0; i < 126; ++i)
        s += L"\u4f60\u597dab";
    return s + L"ab";
}();
const std::u16string kUtf16 = [] {
    std::u16string s;
    for (int i = 0; i < 126; ++i)
        s += u"\u4f60\u597dab";
    return s + u"ab";
}();
const QString kQString = QString::fromStdU16String(kUtf16);

enum class Kind { Ascii, CodePage, Wide, Utf16, QStringText, Numbers };

void appendPayload(LogRecord& r, Kind kind) {
    r << "line=";
    switch (kind) {
        case Kind::Ascii:
            r << kAscii;
            break;
        case Kind::CodePage:
            r << kCodePage;
            break;
        case Kind::Wide:
            r << kWide;
            break;
        case Kind::Utf16:
            r << kUtf16;
            break;
        case Kind::QStringText:
            r << kQString;
            break;
        case Kind::Numbers:
            // 23 pairs of 11 units each.
            for (int i = 0; i < 23; ++i)
                r << -1234567890 << 1234.5;
            break;
    }
}

void BM_LogEnabled511Units(benchmark::State& state, Kind kind) {
    LogExport& log = bench::nullLog();
    // The line must be exactly 511 units, the most the inline buffer holds.
    std::u16string line;
    {
        LogRecord r("bench", 1, __FILE__, __LINE__, __PRETTY_FUNCTION__, &log);
        appendPayload(r, kind);
        if (r.length() != 511) {
            state.SkipWithError("the line is not 511 units long");
            return;
        }
        line.assign(r.text(), r.length());
    }
    std::vector<char16_t> copy(line.size());
    bench::sideBySide(
        state, kLineBatch,
        [&] {
            LogRecord r("bench", 1, __FILE__, __LINE__, __PRETTY_FUNCTION__, &log);
            appendPayload(r, kind);
        },
        [&] {
            std::memcpy(copy.data(), line.data(), line.size() * sizeof(char16_t));
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        });
}
BENCHMARK_CAPTURE(BM_LogEnabled511Units, ascii, Kind::Ascii)->UseManualTime();
BENCHMARK_CAPTURE(BM_LogEnabled511Units, code_page, Kind::CodePage)->UseManualTime();
BENCHMARK_CAPTURE(BM_LogEnabled511Units, wide, Kind::Wide)->UseManualTime();
BENCHMARK_CAPTURE(BM_LogEnabled511Units, utf16, Kind::Utf16)->UseManualTime();
BENCHMARK_CAPTURE(BM_LogEnabled511Units, qstring, Kind::QStringText)->UseManualTime();
BENCHMARK_CAPTURE(BM_LogEnabled511Units, numbers, Kind::Numbers)->UseManualTime();

}  // namespace
