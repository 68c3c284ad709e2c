/*
 * Gives the benchmarks a log that drops every line while reporting every level enabled, and one
 * that installs the client's log as the module log with level 1 switched off.
 */
#include "bench/nulllog.h"

#include <benchmark/benchmark.h>

#include "kzbase/testing.h"
#include "roomweb/core/logrecord.h"

namespace {

class NullLog : public LogExport {
public:
    void write(uint16_t, const char*, const char*, uint16_t, const char*, const char16_t* text,
               const char*) override {
        // Marks the text as used, so that the compiler cannot drop the work of building it.
        benchmark::DoNotOptimize(text);
    }
    bool isLevelEnabled(uint16_t) override { return true; }
};

}  // namespace

namespace bench {
LogExport& nullLog() {
    static NullLog log;
    return log;
}

LogExport* disabledModuleLog() {
    setModuleLog(GetLogInstance(L"lumocef.lg"));
    kzbase::testing::setLogLevelEnabled(1, false);
    return moduleLog();
}
}  // namespace bench
