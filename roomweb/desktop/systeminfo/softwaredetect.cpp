/*
 * Lists the running processes from a Toolhelp snapshot and opens each for limited query and memory
 * reads. Each opened process gets a record with its name, ids, working set, image path, file
 * description and processor usage. Usage is the change in per-processor process time over the
 * change in system time between this scan's record and the previous scan's record for the same
 * process. A process seen for the first time is sampled twice, with one shared wait for the system
 * clock between the samples. Under the scan mutex, the new records and the description cache
 * replace the old ones. They are then merged by name and sorted, and the result is swapped into
 * the list that processList copies under the list mutex.
 */
#include "roomweb/desktop/systeminfo/softwaredetect.h"

#include <psapi.h>
#include <tlhelp32.h>
#include <winver.h>

#include <QMutexLocker>
#include <algorithm>
#include <cwchar>

namespace {

// The rights the reads need: times, working set, image path.
constexpr DWORD kReadRights = PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ;

quint64 fromFileTime(const FILETIME& time) {
    // Joins the two halves into one 64-bit count of 100 ns units.
    return (quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

quint64 systemTime() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return fromFileTime(now);
}

// The usage between the record's two samples; 0 when no time passed between them.
float usageOf(const ProcessInfo& r) {
    if (r.sampleTime == r.prevSampleTime)
        return 0;
    // Example: a process-time change of 500 000 over a sample-time change of 10 000 000 (one
    // second) gives 5%. The signed casts turn a difference that wrapped below zero into a negative
    // value, which the clamp then raises to 0.
    const float usage = float(qint64(r.procTime - r.prevProcTime)) * 100.0f /
                        float(qint64(r.sampleTime - r.prevSampleTime));
    return std::clamp(usage, 0.0f, 100.0f);
}

QString descriptionOf(const QString& path) {
    const std::wstring file = path.toStdWString();
    DWORD handle = 0;
    // Zero when the file has no version resource or cannot be read; the description is then empty.
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    if (size == 0)
        return QString();
    std::vector<BYTE> block(size_t(size) + 1, 0);
    if (!GetFileVersionInfoW(file.c_str(), handle, size, block.data()))
        return QString();
    LPVOID value = nullptr;
    UINT length = 0;
    // The translation value holds a language and a code page as two WORDs; only the first pair is
    // used.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
        length < 2 * sizeof(WORD))
        return QString();
    const auto* translation = static_cast<const WORD*>(value);
    // Each WORD becomes four lowercase hex digits: 0x0409 and 0x04B0 give the sub-block
    // "040904b0".
    const QString subBlock = QStringLiteral("\\StringFileInfo\\%1%2\\FileDescription")
                                 .arg(translation[0], 4, 16, QLatin1Char('0'))
                                 .arg(translation[1], 4, 16, QLatin1Char('0'));
    if (!VerQueryValueW(block.data(), subBlock.toStdWString().c_str(), &value, &length) || !value ||
        length == 0)
        return QString();
    const auto* text = static_cast<const wchar_t*>(value);
    // wcsnlen is bounded by the returned length, so the read stays inside the value even without a
    // terminator.
    return QString::fromWCharArray(text, int(wcsnlen(text, length)));
}

}  // namespace

SoftwareDetect* SoftwareDetect::instance() {
    // A function-local static, built on the first call. At exit its destructor runs _shutdown.
    static SoftwareDetect detect;
    return &detect;
}

SoftwareDetect::SoftwareDetect() = default;

SoftwareDetect::~SoftwareDetect() {
    _shutdown();
}

QVector<ProcessInfo> SoftwareDetect::processList() const {
    QMutexLocker lock(&m_mutex);
    return m_list;
}

void SoftwareDetect::collectStaticInfo() {
    _refreshProcesses();
    // The finish comes after the first scan, so pages that wait on the future find a list ready.
    // If the snapshot failed, they find the previous list, which is empty at first.
    _reportFinished();
}

void SoftwareDetect::refreshPerf() {
    _refreshProcesses();
}

void SoftwareDetect::_refreshProcesses() {
    // The pool's static collection and the worker's refresh can overlap; this mutex makes one wait
    // for the other.
    QMutexLocker scan(&m_scanMutex);
    if (m_processorCount < 0) {
        SYSTEM_INFO info{};
        GetSystemInfo(&info);
        // Read once, and at least 1, so the division in _readTimes never divides by zero.
        m_processorCount = qint32(qMax<DWORD>(info.dwNumberOfProcessors, 1));
    }
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;  // the last scan stays
    // Keyed by process id, so the map is walked in ascending id, which _mergeByName relies on.
    std::map<quint64, ProcessInfo> fresh;
    // Holds only this scan's paths, so paths no longer running drop out of the cache when it is
    // swapped in.
    QHash<QString, QString> descriptions;
    std::vector<FirstSample> firstSamples;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        // Processes that cannot be opened are left out.
        HANDLE process = OpenProcess(kReadRights, FALSE, entry.th32ProcessID);
        if (!process)
            continue;
        // std::map nodes do not move as the map grows, so the record pointers kept in firstSamples
        // stay valid.
        ProcessInfo& record = fresh[entry.th32ProcessID];
        record.processName = QString::fromWCharArray(entry.szExeFile);
        record.processId = entry.th32ProcessID;
        record.parentProcessId = entry.th32ParentProcessID;
        const bool first = _sampleCpuUsage(process, record);
        _readWorkingSet(process, record);
        _readFileDescription(process, record, descriptions);
        // A first-sampled process keeps its handle open until the second sample, so the same
        // process is read again.
        if (first)
            firstSamples.push_back({process, &record});
        else
            CloseHandle(process);
    }
    CloseHandle(snapshot);
    _finishFirstSamples(firstSamples);

    // After the swap, this scan's records serve as the previous samples of the next scan.
    m_processes.swap(fresh);
    m_descriptions.swap(descriptions);
    // The merge runs before m_mutex is taken, so readers wait only for the swap.
    QVector<ProcessInfo> list = _mergeByName(m_processes);
    QMutexLocker lock(&m_mutex);
    m_list.swap(list);
}

bool SoftwareDetect::_readTimes(HANDLE process, ProcessInfo& record) const {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return false;
    record.sampleTime = systemTime();
    // Example: on 4 processors, a process that used two processors fully for one second adds 20
    // 000 000 units, stored as 5 000 000. Over a 10 000 000-unit sample that is 50%.
    record.procTime = (fromFileTime(kernel) + fromFileTime(user)) / quint64(m_processorCount);
    record.creationTime = fromFileTime(created);
    return true;
}

bool SoftwareDetect::_sampleCpuUsage(HANDLE process, ProcessInfo& record) const {
    if (!_readTimes(process, record))
        return false;  // usage stays 0
    auto previous = m_processes.find(record.processId);
    // The creation time must match, so a reused id is not paired with another process's times. A
    // previous record with a zero sample time (its read failed) is not used.
    if (previous != m_processes.end() && previous->second.creationTime == record.creationTime &&
        previous->second.sampleTime != 0) {
        record.prevProcTime = previous->second.procTime;
        record.prevSampleTime = previous->second.sampleTime;
    } else {
        // Without a usable previous record, both samples are equal, so this record is sampled
        // again later.
        record.prevProcTime = record.procTime;
        record.prevSampleTime = record.sampleTime;
    }
    // True also when the clock has not moved since the previous record's sample.
    if (record.sampleTime == record.prevSampleTime)
        return true;
    record.CPUUsage = usageOf(record);
    return false;
}

void SoftwareDetect::_finishFirstSamples(const std::vector<FirstSample>& firstSamples) const {
    if (firstSamples.empty())
        return;
    // One wait for all: the clock has moved on for every first sample once it has for the
    // latest one.
    quint64 latest = 0;
    for (const FirstSample& s : firstSamples)
        latest = qMax(latest, s.record->sampleTime);
    // System time moves in steps coarser than 1 ms, so this can take several sleeps. A clock set
    // back also ends the wait, because the test is for inequality.
    while (systemTime() == latest)
        Sleep(1);
    for (const FirstSample& s : firstSamples) {
        ProcessInfo& record = *s.record;
        const quint64 creation = record.creationTime;
        // The second read overwrites only this sample; the first sample stays as the previous one.
        // Usage stays 0 unless the read succeeds and reports the same creation time.
        if (_readTimes(s.process, record) && record.creationTime == creation)
            record.CPUUsage = usageOf(record);
        CloseHandle(s.process);
    }
}

void SoftwareDetect::_readWorkingSet(HANDLE process, ProcessInfo& record) const {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    // On failure the working set stays 0.
    if (K32GetProcessMemoryInfo(process, &counters, sizeof counters))
        record.workingSet = counters.WorkingSetSize;
}

void SoftwareDetect::_readFileDescription(HANDLE process, ProcessInfo& record,
                                          QHash<QString, QString>& seen) const {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = K32GetModuleFileNameExW(process, nullptr, path, MAX_PATH);
    if (length == 0)
        return;
    // The copied length is clamped to the characters before the buffer's last one.
    record.path = QString::fromWCharArray(path, int(qMin<DWORD>(length, MAX_PATH - 1)));
    auto known = seen.constFind(record.path);
    if (known == seen.constEnd()) {
        // A path described by the last scan reuses that text, and a new path reads the file once
        // per scan. An empty description is cached as well.
        auto last = m_descriptions.constFind(record.path);
        known = seen.insert(record.path,
                            last != m_descriptions.constEnd() ? *last : descriptionOf(record.path));
    }
    record.description = *known;
}

QVector<ProcessInfo> SoftwareDetect::_mergeByName(const std::map<quint64, ProcessInfo>& processes) {
    QVector<ProcessInfo> list;
    QHash<QString, int> byName;
    for (const auto& entry : processes) {
        const ProcessInfo& record = entry.second;
        auto at = byName.constFind(record.processName);
        if (at == byName.constEnd()) {
            // The first record, the one with the lowest id, keeps its id, path and description for
            // the name.
            byName.insert(record.processName, list.size());
            list.append(record);
            continue;
        }
        ProcessInfo& merged = list[*at];
        merged.workingSet = qMax(merged.workingSet, record.workingSet);
        // Example: three "x.exe" records at 2%, 1.5% and 0.5% merge into 4%.
        merged.CPUUsage += record.CPUUsage;
    }
    // Ascending order puts the busiest entries at the end. The name tie-break makes the order
    // total.
    std::stable_sort(list.begin(), list.end(), [](const ProcessInfo& a, const ProcessInfo& b) {
        if (a.CPUUsage != b.CPUUsage)
            return a.CPUUsage < b.CPUUsage;
        if (a.workingSet != b.workingSet)
            return a.workingSet < b.workingSet;
        return a.processName < b.processName;
    });
    return list;
}
