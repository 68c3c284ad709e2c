/*
 * Each browser takes a CEF id from a process-wide counter and a window id from the core, and owns
 * a minilib::Window built from its options. It registers itself in the core's shared state when
 * made and leaves it when destroyed. Most actions only record a call text such as "reload(3)".
 * show and hide emit windowVisibleChanged only when visibility really flips, and close runs once.
 */
#include "lumocefcore/browser.h"

#include <QAtomicInt>

#include "lumocefcore/coreapp.h"
#include "lumocefcore/testing.h"
#include "state.h"

namespace {
// fetchAndAddRelaxed returns the old value, so CEF ids go 1, 2, 3 across all threads.
QAtomicInt g_nextCefId{1};
}  // namespace

LumoCefBrowser::LumoCefBrowser(const BrowserWindowOptions& options, QObject* parent)
    : QObject(parent),
      m_cefId(g_nextCefId.fetchAndAddRelaxed(1)),
      m_windowId(lumocefcore::detail::nextWindowId()),
      m_options(options),
      m_window(std::make_unique<minilib::Window>(options.x, options.y, options.width,
                                                 options.height, options.border, options.visible)) {
    // Registration comes before the announcement, because browserMade's queued check finds the
    // browser by CEF id and announces nothing if it is not registered.
    lumocefcore::detail::addBrowser(this);
    lumocefcore::detail::browserMade(this);
}

bool LumoCefBrowser::isOsrBrowserMode() const {
    // A forced mode wins; otherwise an off-screen browser needs a non-zero mode value equal to the
    // core's (2). For example, osr with value 2 gives true, and value 0 gives false unless forced.
    return m_options.osrBrowserMode ||
           (m_options.osr && m_options.osrBrowserModeValue != 0 &&
            m_options.osrBrowserModeValue ==
                LumoCefCoreApp::getInstance()->getOsrBrowserModeValue());
}

LumoCefBrowser::~LumoCefBrowser() {
    lumocefcore::detail::removeBrowser(this);
}

void LumoCefBrowser::close() {
    // A second close does nothing, so closed is emitted and the core told only once.
    if (m_closed)
        return;
    m_closed = true;
    lumocefcore::detail::recordCall(QStringLiteral("closeBrowser(%1)").arg(m_cefId));
    emit closed();
    lumocefcore::detail::browserClosing(this);
}

void LumoCefBrowser::focusBrowser() {
    lumocefcore::detail::recordCall(QStringLiteral("focusBrowser(%1)").arg(m_cefId));
}

void LumoCefBrowser::runJavaScript(const QString& code) {
    m_scripts.append(code);
    lumocefcore::detail::recordCall(QStringLiteral("runJavaScript(%1)").arg(m_cefId));
}

void LumoCefBrowser::show() {
    const bool was = m_window->isVisible();
    m_window->show();
    if (!was)
        emit windowVisibleChanged(true);
}

void LumoCefBrowser::hide() {
    const bool was = m_window->isVisible();
    m_window->hide();
    if (was)
        emit windowVisibleChanged(false);
}

void LumoCefBrowser::reload() {
    lumocefcore::detail::recordCall(QStringLiteral("reload(%1)").arg(m_cefId));
}

void LumoCefBrowser::reloadIgnoreCache() {
    lumocefcore::detail::recordCall(QStringLiteral("reloadIgnoreCache(%1)").arg(m_cefId));
}
