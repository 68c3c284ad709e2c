// CEF start-up: the crash-report binding, the start options and the arguments of every
// CEF sub-process.
#include "roomweb/app/lumocefbrowsercreator.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstring>
#include <ctime>

#include "gexfw/highdpi.h"
#include "kzbase/log.h"
#include "kzutility/appdatapath.h"
#include "lumocefcore/coreapp.h"
#include "lumocefcore/crashhelper.h"
#include "lumocefcore/diagnosis.h"
#include "lumocefcore/reports.h"
#include "lumocefutils/proxy.h"
#include "roomweb/core/cefcommandline.h"
#include "roomweb/app/crashreportbinding.h"
#include "roomweb/app/startupreport.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/core/componentversion.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/perfscope.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comroot.h"
#include "roomweb/host/hostidentity.h"
#include "roomweb/pages/cefapiwindow.h"

using CrashReportHelper::CrashSharedMemMgr;
using CrashReportHelper::CrashUtil;

static const char* const kTag = "cefbrowsercreator";

namespace {

// The owner name passed to every CrashUtil and CrashSharedMemMgr call in this file.
constexpr char kCrashOwner[] = "LumoCefBrowserCreator";
// The same event id that sendEntryReport uses; both start-up reports go under it.
constexpr char kReportEvent[] = "40003097";
// The window, in seconds, given to both pre-crash matches in CrashCallBack.
constexpr int kPreCrashSeconds = 60;

// While null, modulePath yields the executable's path rather than this library's.
HMODULE g_module = nullptr;

// The process type suffix, kept where the crash callback can read it without
// allocating; written once by _initCrash before the callback is registered.
char g_crashSuffix[64] = {};

void keepCrashSuffix(const QString& suffix) {
    // Cut to 63 bytes, so the terminator written at bytes.size() always fits the 64-byte buffer.
    const QByteArray bytes = suffix.toUtf8().left(int(sizeof g_crashSuffix) - 1);
    std::memcpy(g_crashSuffix, bytes.constData(), size_t(bytes.size()));
    g_crashSuffix[bytes.size()] = '\0';
}

QString modulePath(HMODULE module) {
    wchar_t path[1024] = {};
    const DWORD n = GetModuleFileNameW(module, path, 1024);
    // A truncated name makes n the buffer size, so the count is clamped to the written characters.
    return QString::fromWCharArray(path, int(std::min<DWORD>(n, 1023)));
}

QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

}  // namespace

LumoCefBrowserCreator::LumoCefBrowserCreator(QObject* parent)
    : QObject(parent), m_core(LumoCefCoreApp::getInstance()) {}

HMODULE LumoCefBrowserCreator::moduleHandle() {
    return g_module;
}

void LumoCefBrowserCreator::setModuleHandle(HMODULE module) {
    g_module = module;
}

// Crash reporting is set up first. After that, only the browser process (no --type switch) sends
// the load report, owns the crash shared memory, adds sub-process arguments and connects page
// events.
int LumoCefBrowserCreator::initCef() {
    PERF_SCOPE(1, "LumoCefBrowserCreator::initCef", "");
    LUMO_LOG(kTag, 1) << "start cef cmd=" << cefcmd::commandLine();
    _initCrash();

    // The process's own uid, else the "-myuid" value the browser process passes to sub-processes;
    // 0 skips the diagnosis uid.
    const quint64 uid = getMyUid();
    if (uid != 0) {
        LumoCefDiagnosis::getInstance()->setUid(uid);
        LUMO_LOG(kTag, 1) << "LumoCefDiagnosis, uid: " << uid;
    }
    const bool browserProcess = isBrowserProcess();
    // The load report is sent only while the report lacks its common fields.
    if (browserProcess && !LumoCefPerformReport::getInstance()->isHasCommonInfo())
        _reportCefLoad(uid);
    if (browserProcess) {
        m_crashSharedMem = std::make_unique<CrashSharedMemMgr>(kCrashOwner);
        m_crashSharedMem->init();
    }
    _setDpiAwareness();
    m_core->initUrlResourceFetcher(ComRootHolder::get().get());

    quint64 imId = 0;
    if (browserProcess) {
        imId = getMyImid();
        // Arguments and page connections are set before m_core->init, while the options are still
        // being filled.
        _appendSubProcessArgs(uid);
        _connectPageEvents();
    }

    LumoCefAppOptions options;
    options.enabled = 1;
    options.userAgent = _getUserAgent();
    options.cachePath =
        QStringLiteral("%1.cache2").arg(QString::fromStdWString(AppDataPath::GetCachePath()));
    options.subProcessPath = _getSubProcessPath();
    options.reserved = -1;
    // GPU use is turned off when the crash helper finds a recorded GPU-DLL crash for this uid.
    options.disableGpu =
        CrashUtil::disableGPUByDllCrash("quarn2_check_gpu_crash", kCrashOwner, uid);
    options.imId = imId;
    // PROXY=DIRECT in the environment forces a direct connection; otherwise the detected proxy is
    // used, and an empty one is passed as is.
    if (qgetenv("PROXY") == "DIRECT") {
        options.proxyServer = QStringLiteral("DIRECT");
    } else {
        options.proxyServer = initLumoProxy();
        if (!options.proxyServer.isEmpty())
            LUMO_LOG(kTag, 1) << "proxyServer=" << options.proxyServer;
    }

    // The core's message loop is Qt's own, set before init.
    m_core->setMsgLoopFunc(&LumoCefBrowserCreator::cefMessageLoop);
    QElapsedTimer timer;
    timer.start();
    // Only init itself is timed, and only the browser process reports it.
    const int rc = m_core->init(options);
    const qint64 elapsed = timer.elapsed();
    if (browserProcess)
        _reportCefInit(elapsed);
    return rc;
}

int LumoCefBrowserCreator::run() {
    const int rc = initCef();
    // A negative result runs Qt's loop here and then ends the core; any other result returns at
    // once.
    if (rc < 0) {
        QApplication::exec();
        m_core->quit();
        m_core->uninit();
    }
    return rc;
}

void LumoCefBrowserCreator::cefMessageLoop() {
    QApplication::exec();
}

void LumoCefBrowserCreator::_reportCefLoad(quint64 uid) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 created = processCreationTimeMs();
    // Example: a process created at 1000 ms with now at 1800 gives loadMs 800; an unknown creation
    // time (0) reports 0.
    const qint64 loadMs = created != 0 ? now - created : 0;
    LumoCefPerformReport* report = LumoCefPerformReport::getInstance();
    LumoCefPerformReportLocker lock;
    // Starts the report with the product version and uid; the fields below are added under the
    // same lock.
    report->startReportSDK("ieaxab", lumo::toClientText(lumoutils::productVersionForStat()).c_str(),
                           "", uid);
    LUMO_LOG(kTag, 1) << "LumoCefPerformReport, uid: " << uid;
    report->appendMoreInfo("uid", QByteArray::number(uid).constData(), true);
    report->appendMoreInfo("proc_type", "roomweb-other", true);
    report->appendMoreInfo("proc_id", report->generateUniqueString().c_str(), true);
    report->appendMoreInfo("quarn2_ver", quint32(_getComponentVersionNumber()), true);
    report->appendMoreInfo("proc_pid", utf8(getPerformMonitorId()).constData(), true);
    report->appendMoreInfo("cef_load_time_consume", qint64(loadMs), true);
    report->appendMoreInfo("cef_load_time_point", qint64(now), true);
    // statis_obj is 3 here and 4 in the init report, and it is the one field added with false.
    report->appendMoreInfo("statis_obj", quint32(3), false);
    report->reportByPCSdkEx(kReportEvent);
}

void LumoCefBrowserCreator::_reportCefInit(qint64 elapsedMs) {
    LumoCefPerformReport* report = LumoCefPerformReport::getInstance();
    // Adds only timing fields. It is sent even without common fields, while the log line is
    // written only when they exist.
    LumoCefPerformReportLocker lock;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    report->appendMoreInfo("cef_init_time_consume", qint64(elapsedMs), true);
    report->appendMoreInfo("cef_init_time_point", qint64(now), true);
    report->appendMoreInfo("statis_obj", quint32(4), false);
    report->reportByPCSdkEx(kReportEvent);
    if (report->isHasCommonInfo())
        LUMO_LOG("native_perform_test", 1) << "time: " << now << ", init cef finish";
}

void LumoCefBrowserCreator::_appendSubProcessArgs(quint64 uid) {
    // imId is read again here; a zero imId or uid adds no switch.
    const quint64 imId = getMyImid();
    if (imId != 0)
        m_core->appendCmdArg(QStringLiteral("-myimid %1").arg(imId));
    m_core->appendCmdArg(_getCefContainerCmdArgs());
    // When the display is not high-DPI, an empty argument is appended.
    m_core->appendCmdArg(isHighDpi() ? QStringLiteral("-hdpi") : QString());
    m_core->appendCmdArg(_getComponentCmdArg());
    // The node flag is "true" only in OSR host mode, which also enables off-screen rendering in
    // the core.
    m_core->appendCmdArg(QStringLiteral("--cefchannel_node=%1")
                             .arg(m_osrHost ? QStringLiteral("true") : QStringLiteral("false")));
    if (m_osrHost)
        m_core->enableOsr();
    // A per-uid switch read through the crash helper's config turns the font proxy off.
    if (CrashUtil::readConfigForSwitch("quarn2_disable_font_proxy", uid)) {
        m_core->appendCmdArg(QStringLiteral("--lumo-disable-font-proxy"));
        LUMO_LOG(kTag, 1) << "disable font proxy by center config";
    }
    if (uid != 0)
        m_core->appendCmdArg(QStringLiteral("-myuid %1").arg(uid));
    m_core->appendCmdArg(QStringLiteral("-browserpid %1").arg(GetCurrentProcessId()));
    // A "--debugport=N" on this command line is passed on unchanged.
    const QString debugPort = getDebugPortArg();
    if (!debugPort.isEmpty())
        m_core->appendCmdArg(debugPort);
}

// The owner handles the page events; an owner without a handler (the OSR host's app)
// is simply not connected, instead of drawing a warning per signal.
void LumoCefBrowserCreator::_connectPageEvents() {
    static const char* const kEvents[][2] = {
        {"onBeforeBrowse(int,qint64,QString,bool,bool)",
         "on_onBeforeBrowse(int,qint64,QString,bool,bool)"},
        {"onCertificateError(int,qint64,int,QString)",
         "on_onCertificateError(int,qint64,int,QString)"},
        {"onLoadError(int,qint64,int,QString,QString)",
         "on_onLoadError(int,qint64,int,QString,QString)"},
        {"onLoadStart(int,qint64,int,QString)", "on_onLoadStart(int,qint64,int,QString)"},
        {"onLoadEnd(int,qint64,int,QString)", "on_onLoadEnd(int,qint64,int,QString)"},
    };
    QObject* owner = parent();
    if (!owner)
        return;
    for (const auto& e : kEvents) {
        // indexOfSlot needs the normalized signature, which the table already uses; a missing slot
        // is skipped.
        if (owner->metaObject()->indexOfSlot(e[1]) < 0)
            continue;
        // The "2" and "1" prefixes are what Qt's SIGNAL and SLOT macros add, making this the
        // string form of connect.
        connect(m_core->getSignalObject(), QByteArray("2") + e[0], owner, QByteArray("1") + e[1]);
    }
}

void LumoCefBrowserCreator::_initCrash() {
    const QString product = QStringLiteral("quarn2");
    const QString suffix = getCefProcessTypeSuffix();
    const QString name = product + suffix;
    // The folder is set before InitBugReport, the first call that can load the library.
    crashreport::setFolder(lumoutils::GetLumoWorkingDir());
    // Stored before the callback is registered, since the callback reads only this static copy.
    keepCrashSuffix(suffix);
    const QString version = _getComponentVersionText();
    const int result =
        crashreport::InitBugReport(name.toStdWString().c_str(), version.toStdWString().c_str(),
                                   product.toStdWString().c_str());
    crashreport::SetShowReportUI(1);
    crashreport::SetCrashCallBack(&LumoCefBrowserCreator::CrashCallBack);
    crashreport::SetCustomProperty(L"ProcessType", suffix.toStdWString().c_str());
    LUMO_LOG(kTag, 1) << "initbugreport name=" << product << ", ver=" << version
                      << ", initBugReport=" << result << ", cefProcessType=" << suffix;
    // The browser process has no suffix and stops here; sub-processes also record their crash-file
    // and shared-memory test results.
    if (suffix.isEmpty())
        return;
    const int crashFile = CrashUtil::testCrashFile(kCrashOwner, utf8(suffix).constData());
    const bool sharedMem = CrashSharedMemMgr(kCrashOwner).testShareMem();
    crashreport::SetCustomProperty(L"testCrashFile", std::to_wstring(crashFile).c_str());
    crashreport::SetCustomProperty(L"testShareMem", sharedMem ? L"1" : L"0");
    LUMO_LOG(kTag, 1) << "testCrashFile: " << crashFile << ", testShareMem: " << sharedMem;
}

int LumoCefBrowserCreator::CrashCallBack(void*, const char* stack, int length) {
    char text[4096];
    // The formatted stack goes into a fixed buffer on the stack.
    CrashUtil::handleCrashStackStr(stack, length, text, sizeof text);
    const int64_t now = int64_t(std::time(nullptr));
    const char* suffix = g_crashSuffix;
    bool report = true;
    // Either match suppresses the report; the shared-memory match is tried only in sub-processes,
    // which have a suffix.
    if (CrashUtil::matchPreCrashInFile(kCrashOwner, suffix, now, text, kPreCrashSeconds))
        report = false;
    if (suffix[0] != '\0' &&
        CrashSharedMemMgr(kCrashOwner).matchPreCrash(suffix, now, text, kPreCrashSeconds))
        report = false;
    CrashUtil::checkGPUDllCrash(kCrashOwner, text, now);
    LUMO_LOG(kTag, 1) << "CrashCallBack: " << (report ? 1 : 0);
    // The log is flushed before control returns to the library.
    FlushLog();
    return report ? 1 : 0;
}

QString LumoCefBrowserCreator::_getCefContainerCmdArgs() {
    // Sub-processes get this library's path, quoted.
    const QString arg = QStringLiteral("-extl \"%1\"").arg(modulePath(g_module));
    LUMO_LOG(kTag, 1) << "extlArg=" << arg;
    return arg;
}

QString LumoCefBrowserCreator::_getComponentCmdArg() {
    // The name arrives unquoted from _getComName and is quoted again here.
    return QStringLiteral("-component \"%1\"").arg(_getComName());
}

quint32 LumoCefBrowserCreator::_getComponentVersionNumber() {
    return moduleFolderNumber(g_module);
}

QString LumoCefBrowserCreator::_getComponentVersionText() {
    return quarnVersionText(_getComponentVersionNumber());
}

QString LumoCefBrowserCreator::_getUserAgent() {
    // Example: a module folder named 1.2 and uid 42 give "Roomweb/1.2 UID/42".
    QString agent = QStringLiteral("Roomweb/%1").arg(moduleFolderName(g_module));
    const quint64 uid = currentMyUid();
    if (uid != 0)
        agent += QStringLiteral(" UID/%1").arg(uid);
    return agent;
}

QString LumoCefBrowserCreator::_getSubProcessPath() {
    // The sub-process program lives beside lumomainframe.dll; if that module is not loaded, the
    // path is empty.
    HMODULE mainFrame = GetModuleHandleW(L"lumomainframe.dll");
    if (!mainFrame)
        return QString();
    const QString folder = QString::fromStdWString(lumoutils::GetModuleDir(mainFrame));
    QString program = lumo::joinPath({folder, QStringLiteral("lumowebrenderer.exe")});
    // The fallback name is used without checking that it exists.
    if (!QFileInfo::exists(program))
        program = lumo::joinPath({folder, QStringLiteral("vuzuviveduze.exe")});
    return QDir::toNativeSeparators(program);
}

void LumoCefBrowserCreator::_setDpiAwareness() {
    HMODULE shcore = LoadLibraryW(L"API-MS-WIN-SHCORE-SCALING-L1-1-1.DLL");
    if (!shcore)
        return;
    using SetAwareness = long (*)(int);
    auto set = reinterpret_cast<SetAwareness>(
        reinterpret_cast<void (*)()>(GetProcAddress(shcore, "SetProcessDpiAwareness")));
    if (set)
        set(isHighDpi() ? 2 : 0);
    // Freed at once; the awareness stays set on the process.
    FreeLibrary(shcore);
}

bool LumoCefBrowserCreator::isBrowserProcess() {
    // CEF starts sub-processes with a --type switch; the browser process has none.
    return cefcmd::findKey(cefcmd::commandLine(), QStringLiteral("--type")) < 0;
}

bool LumoCefBrowserCreator::isHighDpi() {
    // Sub-processes inherit -hdpi from the browser's arguments; the browser process asks the
    // framework.
    return cefcmd::findKey(cefcmd::commandLine(), QStringLiteral("-hdpi")) >= 0 ||
           GEXHighDpi::isActive();
}

QString LumoCefBrowserCreator::getCefProcessTypeSuffix() {
    bool found = false;
    const QString type = cefcmd::valueOf(cefcmd::commandLine(), QStringLiteral("--type="), &found);
    // Example: "--type=renderer" gives "_renderer"; the browser process gets an empty suffix.
    return found ? QLatin1Char('_') + type : QString();
}

quint64 LumoCefBrowserCreator::getMyImid() {
    return ::getMyImid();
}

quint64 LumoCefBrowserCreator::getMyUid() {
    const quint64 own = currentMyUid();
    if (own != 0)
        return own;
    // A missing or non-numeric value gives 0.
    return cefcmd::valueOf(cefcmd::commandLine(), QStringLiteral("-myuid ")).toULongLong();
}

QString LumoCefBrowserCreator::getPerformMonitorId() {
    return cefcmd::valueOf(cefcmd::commandLine(), QStringLiteral("-performmonitorid "));
}

QString LumoCefBrowserCreator::getDebugPortArg() {
    const QString key = QStringLiteral("--debugport=");
    bool found = false;
    const QString value = cefcmd::valueOf(cefcmd::commandLine(), key, &found);
    // Example: "--debugport=9222" is returned whole; when it is absent the result is empty.
    return found ? key + value : QString();
}

// The value is quoted: its first and last characters are the quotation marks.
QString LumoCefBrowserCreator::_getComName() {
    const QString value = cefcmd::valueOf(cefcmd::commandLine(), QStringLiteral("-component "));
    // Example: "abc" in quotation marks gives abc; a value shorter than two characters gives an
    // empty name. The ends are dropped without checking that they are quotes.
    const QString name = value.size() >= 2 ? value.mid(1, value.size() - 2) : QString();
    LUMO_LOG(kTag, 1) << "com name=" << name;
    return name;
}

quint64 getMyUid() {
    // A free function for callers that do not use the class.
    return LumoCefBrowserCreator::getMyUid();
}

// The maker's prefetch page; its host is a setting of the build.
QString prefetchPageUrl() {
    return QStringLiteral(ROOMWEB_PREFETCH_URL);
}
