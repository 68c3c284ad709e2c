// The client's report services: metrics ("com.lumo.commonservice") and usage data
// ("com.lumo.mainframeservice"). Narrow texts are in the client's code page; buffers are
// bytes with their length.
#pragma once

#include <cstdint>

#include "kzbase/unk.h"

class ILumoMetricsReport : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    // slot 7
    virtual void metricsReport(uint32_t scode, const char* uri, uint32_t timeConsumption,
                               const char* code) = 0;

protected:
    ~ILumoMetricsReport() = default;
};
KZ_INTERFACE_ID(ILumoMetricsReport)

class ILumoDataReport : public IUnk {
public:
    virtual void clickReport(const char* bigT) = 0;  // slot 4
    KZ_UNUSED_SLOT(5)
    // slot 6
    virtual void httpRealTimeReport(uint32_t businessId, const char* buffer, uint32_t length,
                                    const wchar_t* actType, uint32_t bufferCode) = 0;
    KZ_UNUSED_SLOT(7)
    // slot 8
    virtual void httpRealTimeReportEx(uint32_t modeId, const char* buffer, uint32_t length,
                                      const wchar_t* actType, uint32_t bufferCode) = 0;
    KZ_UNUSED_SLOT(9)
    // slot 10
    virtual void report(const char* type, const char* data, uint32_t length, bool persist) = 0;
    KZ_UNUSED_SLOT(11)
    // slot 12
    virtual void reportEncrypt(const char* type, const char* data, uint32_t length,
                               bool persist) = 0;

protected:
    ~ILumoDataReport() = default;
};
KZ_INTERFACE_ID(ILumoDataReport)
