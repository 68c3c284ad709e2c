// A record exported for the client's own use; nothing in this library reads its fields.
#pragma once

#include <cstdint>

namespace Perf {

class CPerfRecord {
public:
    CPerfRecord();
    CPerfRecord& operator=(CPerfRecord&& other);
    CPerfRecord& operator=(const CPerfRecord& other);

    // The one record of the process, made on first use and never freed.
    static CPerfRecord* GetInstance();

    uint64_t m_value1;
    uint64_t m_value2;
    uint32_t m_value3;
    wchar_t m_text[260];
};

}  // namespace Perf
