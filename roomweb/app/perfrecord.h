// A record exported for the client's own use; nothing in this library reads its fields.
#pragma once

#include <cstdint>

namespace Perf {

class CPerfRecord {
public:
    CPerfRecord();
    CPerfRecord& operator=(CPerfRecord&& other);
    CPerfRecord& operator=(const CPerfRecord& other);

    // The one record of the process, made on first use and never freed. Defined here so
    // that the record's pointer is a symbol of its own, exported as data with the class.
    static CPerfRecord* GetInstance() {
        static CPerfRecord* s_pImpl = new CPerfRecord;
        return s_pImpl;
    }

    uint64_t m_value1;
    uint64_t m_value2;
    uint32_t m_value3;
    wchar_t m_text[260];
};

}  // namespace Perf
