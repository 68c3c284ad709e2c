#include "lumocefcore/browser.h"

#include <QAtomicInt>

#include "state.h"

namespace {
QAtomicInt g_nextCefId{1};
QAtomicInt g_nextWindowId{1001};
}  // namespace

LumoCefBrowser::LumoCefBrowser(const BrowserWindowOptions& options, QObject* parent)
    : QObject(parent),
      m_cefId(g_nextCefId.fetchAndAddRelaxed(1)),
      m_windowId(g_nextWindowId.fetchAndAddRelaxed(1)),
      m_options(options),
      m_window(std::make_unique<minilib::Window>(options.x, options.y, options.width,
                                                 options.height, options.border, options.visible)) {
    lumocefcore::detail::addBrowser(this);
}

LumoCefBrowser::~LumoCefBrowser() {
    lumocefcore::detail::removeBrowser(this);
}

void LumoCefBrowser::close() {
    if (m_closed)
        return;
    m_closed = true;
    lumocefcore::detail::recordCall(QStringLiteral("closeBrowser(%1)").arg(m_cefId));
    emit closed();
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

void LumoCefBrowser::windowStateChanged() {
    lumocefcore::detail::recordCall(QStringLiteral("windowStateChanged(%1)").arg(m_cefId));
}
