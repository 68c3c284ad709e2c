#include "roomweb/desktop/systeminfo/softwareapi.h"

#include <shellapi.h>
#include <windows.h>

#include <QVariantMap>
#include <algorithm>

#include "roomweb/desktop/systeminfo/softwaredetect.h"

SoftwareApi::SoftwareApi(QObject* parent) : SoftwareApi(SoftwareDetect::instance(), parent) {}

SoftwareApi::SoftwareApi(SoftwareDetect* detect, QObject* parent)
    : QObject(parent), m_detect(detect) {
    setObjectName(QStringLiteral("LumoSoftware"));
    connect(m_detect, SIGNAL(perfRefreshed()), this, SIGNAL(softwarePerfRefreshed()));
}

QFuture<void> SoftwareApi::initSoftwareInfo() {
    return m_detect->initInfo();
}

// Its copy is shared with the collector's until the next scan, so the collector's mutex
// is held for no more than taking it.
QVariantList SoftwareApi::getStaticSoftwareInfo() {
    return busiestOf(m_detect->processList());
}

// The list is sorted least busy first: the busiest are at its end.
QVariantList SoftwareApi::busiestOf(const QVector<ProcessInfo>& list) {
    QVariantList busiest;
    const int count = std::min(int(list.size()), kListedProcesses);
    busiest.reserve(count);
    for (int i = list.size() - 1; i >= list.size() - count; --i) {
        const ProcessInfo& p = list[i];
        busiest.append(QVariantMap{{QStringLiteral("processName"), p.processName},
                                   {QStringLiteral("description"), p.description},
                                   {QStringLiteral("processId"), p.processId},
                                   {QStringLiteral("workingSet"), p.workingSet},
                                   {QStringLiteral("CPUUsage"), p.CPUUsage}});
    }
    return busiest;
}

void SoftwareApi::openTaskManager() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // Without the system folder, where it usually is.
    const std::wstring program = length > 0 && length < MAX_PATH
                                     ? std::wstring(folder, length) + L"\\Taskmgr.exe"
                                     : std::wstring(L"C:\\Windows\\System32\\Taskmgr.exe");
    ShellExecuteW(nullptr, L"open", program.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void SoftwareApi::perfRefreshHeartbeat() {
    m_detect->heartbeat();
}
