// The system-information collectors:
// - a process scan of this machine (descriptions kept from the scan before), next to a
//   bare walk that reads the same /proc files of every process with plain system calls;
// - the pages' list of the ten busiest processes, next to converting the same ten
//   entries from a list already at hand;
// - the hardware refresh (the processors' times and the memory load under the record's
//   mutex), next to the two system calls alone; its allocs_per_op is to be 0.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/sidebyside.h"
#include "roomweb/desktop/systeminfo/hardwaredetect.h"
#include "roomweb/desktop/systeminfo/softwareapi.h"
#include "roomweb/desktop/systeminfo/softwaredetect.h"

namespace {

class Software : public SoftwareDetect {
public:
    using SoftwareDetect::refreshPerf;
};

class Hardware : public HardWareDetect {
public:
    using HardWareDetect::refreshPerf;
};

// Reads a whole file of /proc into `buffer`; its length, 0 when it cannot be read.
size_t readFile(const std::string& path, std::vector<char>& buffer) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t length = 0;
    for (;;) {
        if (length == buffer.size())
            buffer.resize(buffer.size() * 2);
        const ssize_t n = read(fd, buffer.data() + length, buffer.size() - length);
        if (n <= 0)
            break;
        length += size_t(n);
    }
    close(fd);
    return length;
}

// Every process's status, stat and statm and its image link, as the scan reads them;
// the bytes read, so that nothing is optimised away.
size_t bareWalk() {
    DIR* proc = opendir("/proc");
    if (!proc)
        return 0;
    static std::vector<char> buffer(4096);
    char link[4096];
    size_t total = 0;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        std::strtoul(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0')
            continue;
        const std::string folder = std::string("/proc/") + entry->d_name + "/";
        for (const char* file : {"status", "stat", "statm"})
            total += readFile(folder + file, buffer);
        const ssize_t n = readlink((folder + "exe").c_str(), link, sizeof link);
        total += n > 0 ? size_t(n) : 0;
    }
    closedir(proc);
    return total;
}

void BM_ProcessScanOfThisMachine_vsBareProcWalk(benchmark::State& state) {
    Software software;
    software.refreshPerf();  // the first scan: every process new, every description read
    bench::sideBySide(
        state, 1, [&] { software.refreshPerf(); }, [&] { benchmark::DoNotOptimize(bareWalk()); });
    state.counters["processes"] = double(software.processList().size());
}
BENCHMARK(BM_ProcessScanOfThisMachine_vsBareProcWalk)->UseManualTime();

void BM_TenBusiestForPages_vsConvertingTenEntries(benchmark::State& state) {
    Software software;
    software.refreshPerf();
    SoftwareApi api(&software, nullptr);
    const QVector<ProcessInfo> atHand = software.processList();
    bench::sideBySide(
        state, 100, [&] { benchmark::DoNotOptimize(api.getStaticSoftwareInfo()); },
        [&] { benchmark::DoNotOptimize(SoftwareApi::busiestOf(atHand)); });
}
BENCHMARK(BM_TenBusiestForPages_vsConvertingTenEntries)->UseManualTime();

void BM_HardwareRefresh_vsTheTwoSystemCalls(benchmark::State& state) {
    Hardware hardware;
    bench::sideBySide(
        state, 100, [&] { hardware.refreshPerf(); },
        [&] {
            FILETIME idle, kernel, user;
            GetSystemTimes(&idle, &kernel, &user);
            MEMORYSTATUSEX status{};
            status.dwLength = sizeof status;
            GlobalMemoryStatusEx(&status);
            benchmark::DoNotOptimize(status);
        });
}
BENCHMARK(BM_HardwareRefresh_vsTheTwoSystemCalls)->UseManualTime();

}  // namespace
