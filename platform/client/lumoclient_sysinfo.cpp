// "LumoHardware", "LumoSoftware" and the channel's video-player starter as a page uses
// them, driven through their meta-objects by name as the JavaScript binding does. It
// links no code of roomweb: the figures come from this machine through the Windows API
// stand-in, whose clock the walk moves.
#include "lumoclient_sysinfo.h"

#include <windows.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <cstdio>

#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

// Serves the GUI thread until `done` holds or `ms` of real time passed.
template <typename Done>
bool serveUntil(Done done, int ms) {
    // A condition that already holds returns true at once, even with `ms` at 0. Each pass serves
    // events for up to 20 ms and then sleeps 5 ms, so the deadline can be overrun by about that
    // much. A false return means the time ran out.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Counts what a page hears of the two objects.
class RefreshListener : public QObject {
    Q_OBJECT
public:
    // Each counter is raised once per refresh signal. The walk compares the counters before and
    // after each step to tell whether a refresh came.
    int hardware = 0;
    int software = 0;
public slots:
    void onHardware() { ++hardware; }
    void onSoftware() { ++software; }
};

// Calls the named method through the meta-object and expects a QFuture<void> back. If the call
// fails, the future stays default-constructed.
QFuture<void> startCollection(QObject* target, const char* method) {
    QFuture<void> future;
    QMetaObject::invokeMethod(target, method, Q_RETURN_ARG(QFuture<void>, future));
    return future;
}

// If the call fails, the map stays empty, and the printers then show empty texts and zeros.
QVariantMap hardwareInfo(QObject* hardware) {
    QVariantMap info;
    QMetaObject::invokeMethod(hardware, "getStaticHardwareInfo", Q_RETURN_ARG(QVariantMap, info));
    return info;
}

// Joins the "name" value of each map in the list. An empty list prints as "none" instead of a
// blank.
QString names(const QVariantList& list) {
    QStringList shown;
    for (const QVariant& item : list)
        shown << item.toMap().value(QStringLiteral("name")).toString();
    return shown.isEmpty() ? QStringLiteral("none") : shown.join(QStringLiteral(", "));
}

// Each section is a nested map. A missing key gives an empty string or 0 rather than an error.
void printDescription(const QVariantMap& info) {
    const QVariantMap cpu = info.value("cpu").toMap();
    const QVariantMap memory = info.value("memory").toMap();
    const QVariantMap computer = info.value("computer").toMap();
    std::printf("  computer: %s (%s %s)\n", qPrintable(computer.value("name").toString()),
                qPrintable(computer.value("vendor").toString()),
                qPrintable(computer.value("model").toString()));
    std::printf("  system:   %s\n",
                qPrintable(info.value("system").toMap().value("name").toString()));
    std::printf("  cpu:      %s, %u cores, %u MHz\n", qPrintable(cpu.value("name").toString()),
                cpu.value("cores").toUInt(), cpu.value("max_clock_speed").toUInt());
    std::printf("  memory:   %u MiB\n", memory.value("memory_size").toUInt());
    std::printf("  gpus:     %s\n", qPrintable(names(info.value("gpus").toList())));
    std::printf("  storages: %s\n", qPrintable(names(info.value("storages").toList())));
}

// Usage figures come from the hardware map and the process rows from the software object. The
// working set is in bytes and is shown in KiB, for example 5242880 / 1024 = 5120.
void printRefresh(QObject* hardware, QObject* software, int second) {
    const QVariantMap info = hardwareInfo(hardware);
    std::printf("  second %d: cpu %.0f%%, memory %.0f%%; the busiest processes:\n", second,
                info.value("cpu").toMap().value("usage").toDouble(),
                info.value("memory").toMap().value("usage").toDouble());
    QVariantList busiest;
    QMetaObject::invokeMethod(software, "getStaticSoftwareInfo",
                              Q_RETURN_ARG(QVariantList, busiest));
    for (const QVariant& item : busiest) {
        const QVariantMap p = item.toMap();
        std::printf("    %6u %-20s %5.1f%% %8llu KiB\n", p.value("processId").toUInt(),
                    qPrintable(p.value("processName").toString()), p.value("CPUUsage").toDouble(),
                    p.value("workingSet").toULongLong() / 1024);
    }
}

}  // namespace

void walkSystemInfo(QObject* hardware, QObject* software) {
    // Both objects are needed, so a null one skips the whole walk.
    if (!hardware || !software)
        return;
    // The listener lives on this stack frame, so its connections end when the walk returns.
    RefreshListener page;
    QObject::connect(hardware, SIGNAL(hardwarePerfRefreshed()), &page, SLOT(onHardware()));
    QObject::connect(software, SIGNAL(softwarePerfRefreshed()), &page, SLOT(onSoftware()));

    // ntdll's version numbers are the stand-in's to tell: it plays 64-bit Windows 10.
    wt::setNtVersion(10, 0, 19045);
    // Paired with the resets at the end, so later walks see the default version and no WOW64.
    wt::setWow64(true);
    std::printf("lumoclient: a page asks for this machine's description and processes\n");
    // Both collections start before any waiting, so they run side by side under one 60-second
    // limit.
    QFuture<void> described = startCollection(hardware, "initHardwareInfo");
    QFuture<void> listed = startCollection(software, "initSoftwareInfo");
    // The result is ignored: after a timeout the description still prints, with whatever was
    // collected.
    serveUntil([&] { return described.isFinished() && listed.isFinished(); }, 60000);
    printDescription(hardwareInfo(hardware));

    std::printf("lumoclient: the page sends heartbeats; the figures refresh every second\n");
    for (int second = 1; second <= 3; ++second) {
        // The count is taken before the heartbeat, so the wait below ends on a refresh that comes
        // after it.
        const int before = page.software;
        QMetaObject::invokeMethod(hardware, "perfRefreshHeartbeat");
        QMetaObject::invokeMethod(software, "perfRefreshHeartbeat");
        // The tick count is moved by a full second, so the one-second refresh falls due without
        // waiting in real time.
        wt::advanceTickCount(1000);
        serveUntil([&] { return page.software > before; }, 5000);
        printRefresh(hardware, software, second);
    }

    std::printf("lumoclient: the page falls silent; the stand-in's clock moves on\n");
    // _time64 reads the real wall clock, not the moved tick count. Because lastRefresh starts
    // equal to it, the printed gap is 0 when no refresh is heard.
    const __time64_t lastHeartbeat = _time64(nullptr);
    __time64_t lastRefresh = lastHeartbeat;
    const int before = page.software;
    // Sixteen simulated seconds, each waiting up to 1.5 s of real time for a refresh. A wait that
    // times out leaves lastRefresh unchanged.
    for (int second = 1; second <= 16; ++second) {
        const int heard = page.software;
        wt::advanceTickCount(1000);
        if (serveUntil([&] { return page.software > heard; }, 1500))
            lastRefresh = _time64(nullptr);
    }
    std::printf("  %d more refreshes; the last came %lld seconds after the last heartbeat\n",
                page.software - before, static_cast<long long>(lastRefresh - lastHeartbeat));
    // Both counters are summed, so any refresh from either object in the next three seconds shows
    // up.
    const int after = page.software + page.hardware;
    wt::advanceTickCount(3000);
    // The condition never holds, so this always serves events for the full 1.5 s.
    serveUntil([] { return false; }, 1500);
    std::printf("  three more seconds bring %d refreshes\n", page.software + page.hardware - after);
    wt::setNtVersion(0, 0, 0);
    wt::setWow64(false);
}

void walkVideoPlayer(QObject* channel, const std::function<void()>& leave) {
    // A null channel or a missing property both leave `starter` null, and the walk is skipped.
    QObject* starter =
        channel ? channel->property("MP4PlayerMiscsrvStarter").value<QObject*>() : nullptr;
    if (!starter)
        return;
    std::printf("lumoclient: a page starts the video player's helper twice\n");
    // Flushing keeps this output ahead of anything the started helper writes to the same console.
    std::fflush(stdout);
    // Earlier launches are cleared, so the list below holds only what these two calls start.
    wt::clearStartedProcesses();
    for (int i = 0; i < 2; ++i) {
        bool started = false;
        QMetaObject::invokeMethod(starter, "start", Q_RETURN_ARG(bool, started));
        std::printf("  start() = %s\n", started ? "true" : "false");
        std::fflush(stdout);
    }
    const std::vector<wt::StartedProcess> started = wt::startedProcesses();
    std::printf("  %zu process started\n", started.size());
    // With nothing recorded there is no process to watch, so the walk stops here.
    if (started.empty())
        return;
    std::printf("  its command line: %s\n", started.front().commandLine.c_str());
    std::fflush(stdout);
    // SYNCHRONIZE is the only right needed to wait on the process. If the call fails, `helper` is
    // null and the wait is skipped.
    HANDLE helper = OpenProcess(SYNCHRONIZE, FALSE, started.front().processId);
    // The helper prints its own command line as it comes up.
    QThread::msleep(2000);
    std::printf("lumoclient: the channel is left and entered again\n");
    std::fflush(stdout);
    // Leaving happens while `helper` is still open, so the wait can observe the process ending.
    leave();
    if (helper) {
        // Waits up to 10 s; any other result, including a failure, reports the helper as still
        // running.
        const bool ended = WaitForSingleObject(helper, 10000) == WAIT_OBJECT_0;
        std::printf("  the helper %s\n", ended ? "ended" : "still runs");
        CloseHandle(helper);
    }
}

#include "lumoclient_sysinfo.moc"
