#include "roomweb/app/perfrecord.h"

#include <cstring>

namespace Perf {

// The whole text is cleared, not only its first character: the move assignment copies
// all of it, which must never read indeterminate characters.
CPerfRecord::CPerfRecord() : m_value1(0), m_value2(0), m_value3(0) {
    std::memset(m_text, 0, sizeof m_text);
}

CPerfRecord& CPerfRecord::operator=(CPerfRecord&& other) {
    m_value1 = other.m_value1;
    m_value2 = other.m_value2;
    m_value3 = other.m_value3;
    std::memcpy(m_text, other.m_text, sizeof m_text);
    return *this;
}

CPerfRecord& CPerfRecord::operator=(const CPerfRecord& other) {
    if (this != &other)
        std::memcpy(static_cast<void*>(this), &other, sizeof *this);
    return *this;
}

// The inline accessor and its record are emitted here, where the library exports them.
[[gnu::used]] static CPerfRecord* (*const kEmitGetInstance)() = &CPerfRecord::GetInstance;

}  // namespace Perf
