#include "lumocefcore/browser.h"

#include <QAtomicInt>

#include "state.h"

namespace {
QAtomicInt g_nextCefId{1};
}

LumoCefBrowser::LumoCefBrowser(const BrowserWindowOptions& options, QObject* parent)
    : QObject(parent), m_cefId(g_nextCefId.fetchAndAddRelaxed(1)), m_options(options) {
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
