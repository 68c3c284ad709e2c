#include "roomweb/core/perfscope.h"

#include "kzbase/perf.h"

PerfScope::PerfScope(uint16_t level, const Ids& ids)
    : m_level(level), m_nameId(ids.first), m_extraId(ids.second) {
    if (Perf::GetPerfLogLevel() >= m_level)
        Perf::Record(Perf::Begin, m_level, m_nameId, m_extraId);
}

// The level is asked again: a level raised inside the scope records its end alone.
PerfScope::~PerfScope() {
    if (Perf::GetPerfLogLevel() >= m_level)
        Perf::Record(Perf::End, m_level, m_nameId, m_extraId);
}

PerfScope::Ids PerfScope::makeIds(const char* name, const char* extra) {
    return {Perf::AddToStrTable(name), Perf::AddToStrTable(extra)};
}
