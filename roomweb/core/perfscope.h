// Brackets a block with begin and end records in the client's performance log, when the
// client's performance level is at least the scope's level:
//
//     PERF_SCOPE(1, "createCefWeb", "");
#pragma once

#include <cstdint>
#include <utility>

class PerfScope {
public:
    using Ids = std::pair<uint16_t, uint16_t>;  // name id, extra id

    PerfScope(uint16_t level, const Ids& ids);
    ~PerfScope();
    PerfScope(const PerfScope&) = delete;
    PerfScope& operator=(const PerfScope&) = delete;

    // The ids of a name and an extra text in the performance string table.
    static Ids makeIds(const char* name, const char* extra);

private:
    uint16_t m_level;
    uint16_t m_nameId;
    uint16_t m_extraId;
};

#define PERF_SCOPE_CAT2(a, b) a##b
#define PERF_SCOPE_CAT(a, b) PERF_SCOPE_CAT2(a, b)
#define PERF_SCOPE(level, name, extra)                               \
    static const PerfScope::Ids PERF_SCOPE_CAT(perfIds_, __LINE__) = \
        PerfScope::makeIds((name), (extra));                         \
    PerfScope PERF_SCOPE_CAT(perfScope_, __LINE__)((level), PERF_SCOPE_CAT(perfIds_, __LINE__))
