// The CEF wrapper's usage and diagnosis reports. A report carries the fields appended
// since the last one; fields appended with keep = true stay for every later report.
#pragma once

#include <QtGlobal>
#include <mutex>
#include <string>

class LumoCefPerformReport {
public:
    static LumoCefPerformReport* getInstance();

    bool isHasCommonInfo() const;
    void setHasCommonInfo(bool has);
    void startReportSDK(const char* appKey, const char* version, const char* extra, quint64 uid);
    void appendMoreInfo(const char* key, const char* value, bool keep);
    void appendMoreInfo(const char* key, quint32 value, bool keep);
    void appendMoreInfo(const char* key, qint64 value, bool keep);
    void delCommonMoreInfo(const char* key);
    // A text unique to this process start.
    std::string generateUniqueString();
    void reportByPCSdkEx(const char* eventId);

    std::recursive_mutex& mutex() { return m_mutex; }

private:
    LumoCefPerformReport() = default;
    std::recursive_mutex m_mutex;
    bool m_hasCommonInfo = false;
};

// Holds the report's lock while its fields are filled and sent.
class LumoCefPerformReportLocker {
public:
    LumoCefPerformReportLocker();
    ~LumoCefPerformReportLocker();
    LumoCefPerformReportLocker(const LumoCefPerformReportLocker&) = delete;
    LumoCefPerformReportLocker& operator=(const LumoCefPerformReportLocker&) = delete;
};

// A diagnosis report owned by its maker.
class LumoQuarnReport {
public:
    LumoQuarnReport();
    ~LumoQuarnReport();
    LumoQuarnReport(const LumoQuarnReport&) = delete;
    LumoQuarnReport& operator=(const LumoQuarnReport&) = delete;

    void startReportSDK(const char* appKey, const char* version, const char* extra);
    void setUid(quint64 uid);
    void appendCommonMoreInfo(const char* key, const char* value);
    void appendMoreInfo(const char* key, const char* value);
    void reportByPCSdkEx(const char* eventId);

private:
    int m_id;
};
