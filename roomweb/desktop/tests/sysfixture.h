// A machine for the collectors' tests, described as the /proc and /sys files the
// Windows API stand-in reads: processors, the processors' times and processes with their
// times, memory and executable. Also the moves of the stand-in's clock that wake the
// heartbeat worker.
#pragma once

#include <unistd.h>
#include <windows.h>

#include <QCoreApplication>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "roomweb/desktop/systeminfo/hardwaredetect.h"
#include "roomweb/desktop/systeminfo/softwaredetect.h"
#include "win32/testing.h"

namespace sysfixture {

// The collectors with their collection and refresh on the test's own thread.
class Hardware : public HardWareDetect {
public:
    using HardWareDetect::collectStaticInfo;
    using HardWareDetect::refreshPerf;
};

class Software : public SoftwareDetect {
public:
    using SoftwareDetect::refreshPerf;
};

constexpr unsigned long long kBootTime = 1700000000;  // seconds since 1970

struct Process {
    DWORD pid;
    std::string name;
    unsigned long long ticks = 0;  // user time in clock ticks
    unsigned long long residentPages = 0;
    std::string exe = std::string();  // the image's path; none when empty
    unsigned long long start = 100;   // clock ticks after boot
    long long uid = -1;               // the own user when negative
};

struct Machine {
    int processors = 4;
    // The summary line's "user system idle" in clock ticks.
    unsigned long long user = 0;
    unsigned long long system = 0;
    unsigned long long idle = 0;
    std::vector<Process> processes;
};

inline std::string statusOf(const Process& p) {
    const long long uid = p.uid < 0 ? static_cast<long long>(getuid()) : p.uid;
    const std::string id = std::to_string(uid);
    return "Name:\t" + p.name + "\nState:\tS (sleeping)\nPid:\t" + std::to_string(p.pid) +
           "\nPPid:\t1\nUid:\t" + id + "\t" + id + "\t" + id + "\t" + id + "\nThreads:\t1\n";
}

inline std::string statOf(const Process& p) {
    return std::to_string(p.pid) + " (" + p.name + ") S 1 1 1 0 -1 0 0 0 0 0 " +
           std::to_string(p.ticks) + " 0 0 0 20 0 1 0 " + std::to_string(p.start) + " 1000 " +
           std::to_string(p.residentPages) + "\n";
}

inline std::map<std::string, std::string> filesOf(const Machine& m) {
    std::map<std::string, std::string> files;
    std::string cpuinfo;
    for (int i = 0; i < m.processors; ++i)
        cpuinfo += "processor\t: " + std::to_string(i) + "\nmodel name\t: Test CPU\n\n";
    files["/proc/cpuinfo"] = cpuinfo;
    files["/proc/stat"] = "cpu  " + std::to_string(m.user) + " 0 " + std::to_string(m.system) +
                          " " + std::to_string(m.idle) + " 0 0 0 0 0 0\nbtime " +
                          std::to_string(kBootTime) + "\n";
    for (const Process& p : m.processes) {
        const std::string folder = "/proc/" + std::to_string(p.pid) + "/";
        files[folder + "status"] = statusOf(p);
        files[folder + "stat"] = statOf(p);
        files[folder + "statm"] = "1000 " + std::to_string(p.residentPages) + " 0 0 0 0 0\n";
        if (!p.exe.empty())
            files[folder + "exe"] = p.exe;
    }
    return files;
}

inline void install(const Machine& m) {
    win32::testing::setSystemFiles(filesOf(m));
}

inline unsigned long long pageSize() {
    return static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
}

// Waits, serving the GUI thread, until a thread waits on the clock (the worker in its
// wait) or `alsoDone` holds.
inline bool workerWaits(const std::function<bool()>& alsoDone = [] { return false; }) {
    return win32::testing::waitUntil(
        [&] { return win32::testing::timedWaiters() > 0 || alsoDone(); });
}

// The same without serving the GUI thread, so that what the worker posts stays queued.
inline bool workerWaitsUnserved(const std::function<bool()>& alsoDone = [] { return false; }) {
    for (int i = 0; i < 5000; ++i) {
        if (win32::testing::timedWaiters() > 0 || alsoDone())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The thread id that the last "_beginthreadex" call recorded; 0 without one.
inline DWORD lastThreadId() {
    DWORD id = 0;
    for (const std::string& call : win32::testing::apiCalls()) {
        if (call.rfind("_beginthreadex ", 0) == 0)
            id = static_cast<DWORD>(std::stoul(call.substr(15)));
    }
    return id;
}

inline int callsStartingWith(const std::string& prefix) {
    int n = 0;
    for (const std::string& call : win32::testing::apiCalls())
        n += call.rfind(prefix, 0) == 0;
    return n;
}

}  // namespace sysfixture
