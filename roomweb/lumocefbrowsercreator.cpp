#include "lumocefbrowsercreator.h"

#include "logrecord.h"
#include "lumocefcore/coreapp.h"

static const char* const kTag = "cefchannel";

namespace {
HMODULE g_module = nullptr;
}

LumoCefBrowserCreator::LumoCefBrowserCreator(QObject* parent)
    : QObject(parent), m_core(LumoCefCoreApp::getInstance()) {}

HMODULE LumoCefBrowserCreator::moduleHandle() {
    return g_module;
}

void LumoCefBrowserCreator::setModuleHandle(HMODULE module) {
    g_module = module;
}

// CEF start-up proper (options, crash reporting, sub-process arguments) comes with the
// browser-creation work; for now the core is only asked to run.
bool LumoCefBrowserCreator::initCef() {
    LUMO_LOG(kTag, 1) << "initCef";
    return m_core != nullptr;
}

int LumoCefBrowserCreator::run() {
    return 0;
}

QSharedPointer<LumoCefBrowser> LumoCefBrowserCreator::createPopupBrowser(
    const QString& url, const BrowserWindowOptions& options) {
    BrowserWindowOptions copy = options;
    copy.url = url;
    return m_core->createPopupBrowser(copy);
}

quint64 getMyUid() {
    const QString line = QString::fromWCharArray(GetCommandLineW());
    const QString key = QStringLiteral("-myuid ");
    const int at = line.indexOf(key);
    if (at < 0)
        return 0;
    const int start = at + key.size();
    int end = line.indexOf(QLatin1Char(' '), start);
    if (end < 0)
        end = line.size();
    return line.mid(start, end - start).toULongLong();
}

// The maker's prefetch page; its host is a setting of the build.
QString prefetchPageUrl() {
    return QStringLiteral(ROOMWEB_PREFETCH_URL);
}
