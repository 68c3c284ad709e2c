/*
 * Builds and sends this process's start-up usage report through the shared perform-report
 * singleton. The report carries the process start time, taken from the caller or from Windows'
 * record of when the process was created.
 */
#include "roomweb/app/startupreport.h"

#include <windows.h>

#include <QDateTime>

#include "lumocefcore/reports.h"
#include "roomweb/app/roomwebapp.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/host/hostidentity.h"

int64_t processCreationTimeMs() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    // FILETIME counts 100 ns intervals since 1601, split into two 32-bit halves. Dividing by 10000
    // gives milliseconds since 1601, and subtracting the 1601-to-1970 gap gives Unix milliseconds.
    // For example, 116444736000000000 ticks maps to 0.
    const uint64_t ticks = (uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    return int64_t(ticks / 10000) - 11644473600000LL;
}

void sendStartupUsageReport(uint64_t uid, uint32_t componentVersion, int64_t cefLoadMs,
                            int64_t processStartMs) {
    LumoCefPerformReport* report = LumoCefPerformReport::getInstance();
    // The common-info flag makes every call after the first return here, so the report goes out
    // once per process.
    if (report->isHasCommonInfo())
        return;
    // Inside the client process the caller's start time is used; elsewhere it is this process's
    // own creation time.
    const int64_t startMs = isInsideClientProcess() ? processStartMs : processCreationTimeMs();

    LumoCefPerformReportLocker lock;
    report->setHasCommonInfo(true);
    report->startReportSDK("ieaxab", lumo::toClientText(lumoutils::productVersionForStat()).c_str(),
                           "", uid);
    report->appendMoreInfo("uid", QByteArray::number(quint64(uid)).constData(), true);
    report->appendMoreInfo("proc_type", "roomweb", true);
    report->appendMoreInfo("proc_id", report->generateUniqueString().c_str(), true);
    report->appendMoreInfo("quarn2_ver", quint32(componentVersion), true);
    report->appendMoreInfo("proc_start_time_point", qint64(startMs), true);
    report->appendMoreInfo("statis_obj", quint32(1), false);
    // The same event id is sent twice: first with statis_obj 1, then with statis_obj 3 after the
    // CEF load duration and finish time are added.
    report->reportByPCSdkEx("40003097");
    report->appendMoreInfo("cef_load_time_consume", qint64(cefLoadMs), true);
    report->appendMoreInfo("cef_load_time_point", qint64(QDateTime::currentMSecsSinceEpoch()),
                           true);
    report->appendMoreInfo("statis_obj", quint32(3), false);
    report->reportByPCSdkEx("40003097");
}
