// The process collector: the machine's running programs for pages, one entry per
// process name with its file description, process id, working set and processor usage.
// Both the static collection (once, on Qt's global thread pool) and the refresh (once a
// second on the heartbeat worker) run the same scan.
//
// One process-wide object (instance()). A scan builds its records apart and swaps them
// in, so that the list's readers (the GUI thread) never wait for a scan; scans run one at
// a time.
#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVector>
#include <map>
#include <vector>

#include "roomweb/desktop/systeminfo/lumoheartbeatfuture.h"

struct ProcessInfo {
    QString processName;  // the executable's name from the process snapshot
    QString path;         // the image's full path
    QString description;  // the image's FileDescription; empty without one
    quint32 processId = 0;
    quint32 parentProcessId = 0;
    quint64 workingSet = 0;  // bytes
    // Processor time per processor ((kernel + user) / processors) and system time of the
    // previous and of this sample, in 100 ns units.
    quint64 prevProcTime = 0;
    quint64 procTime = 0;
    quint64 prevSampleTime = 0;
    quint64 sampleTime = 0;
    // The process's creation time: a previous sample counts only for the same process,
    // not for a later one that got its id.
    quint64 creationTime = 0;
    float CPUUsage = 0;  // percent of the whole machine since the previous sample, 0 to 100
};

class SoftwareDetect : public LumoHeartBeatFuture {
    Q_OBJECT
public:
    static SoftwareDetect* instance();

    // The process's collector is instance(); tests make their own.
    SoftwareDetect();
    ~SoftwareDetect() override;

    // The last scan merged by name and sorted (ascending by CPUUsage, then workingSet,
    // then processName): a copy, taken under the mutex.
    QVector<ProcessInfo> processList() const;

    // One entry per process name, walked in ascending process id: the first record's id,
    // path and description, the largest working set, the sum of the usages; sorted.
    static QVector<ProcessInfo> _mergeByName(const std::map<quint64, ProcessInfo>& processes);

protected:
    void collectStaticInfo() override;
    void refreshPerf() override;

private:
    struct FirstSample {
        HANDLE process;
        ProcessInfo* record;
    };

    void _refreshProcesses();
    // Samples the process's times against its previous record; true when the record
    // needs a second sample once the clock has moved on (a process seen for the first
    // time).
    bool _sampleCpuUsage(HANDLE process, ProcessInfo& record) const;
    // Takes the second sample of each first-sampled process after one shared wait for the
    // system clock to move on.
    void _finishFirstSamples(const std::vector<FirstSample>& firstSamples) const;
    bool _readTimes(HANDLE process, ProcessInfo& record) const;
    void _readWorkingSet(HANDLE process, ProcessInfo& record) const;
    // The description of the record's image, read once per path: `seen` collects the
    // descriptions of this scan.
    void _readFileDescription(HANDLE process, ProcessInfo& record,
                              QHash<QString, QString>& seen) const;

    mutable QMutex m_mutex;  // guards m_list
    QVector<ProcessInfo> m_list;
    QMutex m_scanMutex;  // one scan at a time; guards what follows
    std::map<quint64, ProcessInfo> m_processes;
    QHash<QString, QString> m_descriptions;  // by image path, of the last scan
    qint32 m_processorCount = -1;
};
