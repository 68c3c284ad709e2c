// Filtering a clean display name next to the read-only test of the same name. The name
// is a copy sharing its text with the original, as names held by a model are.
#include <benchmark/benchmark.h>

#include <QString>

#include "bench/sidebyside.h"
#include "roomweb/core/displaynamefilter.h"

namespace {

void BM_FilterCleanQString_vsNeedsFiltering(benchmark::State& state) {
    const DisplayNameFilter& filter = DisplayNameFilter::instance();
    const QString source = QString::fromUtf16(u"Alice_\u738b\u5c0f\u660e 2024");
    bench::sideBySide(
        state, 1000,
        [&] {
            QString name = source;
            filter.filter(name);
            benchmark::DoNotOptimize(name.constData());
        },
        [&] {
            QString name = source;
            benchmark::DoNotOptimize(filter.needsFiltering(name));
        });
}
BENCHMARK(BM_FilterCleanQString_vsNeedsFiltering)->UseManualTime();

}  // namespace
