#include "lumocefcore/coreapp.h"

#include "state.h"

namespace lumocefcore::detail {

State& state() {
    static auto* s = new State;
    return *s;
}

void recordCall(const QString& call) {
    QMutexLocker lock(&state().mutex);
    state().coreCalls.append(call);
}

}  // namespace lumocefcore::detail

using lumocefcore::detail::recordCall;
using lumocefcore::detail::state;

LumoCefCoreApp* LumoCefCoreApp::getInstance() {
    static auto* app = new LumoCefCoreApp;
    return app;
}

void LumoCefCoreApp::quit() {
    recordCall(QStringLiteral("quit"));
}

void LumoCefCoreApp::uninit() {
    recordCall(QStringLiteral("uninit"));
}

void LumoCefCoreApp::setWinIdGeneratorModeAndParam(bool enabled, bool osr, quint64 uid) {
    recordCall(QStringLiteral("setWinIdGeneratorModeAndParam(%1,%2,%3)")
                   .arg(int(enabled))
                   .arg(int(osr))
                   .arg(uid));
}

void LumoCefCoreApp::setFileDailogDelegate(client::FileDialogDelegate* delegate) {
    m_fileDialogDelegate = delegate;
    recordCall(delegate ? QStringLiteral("setFileDailogDelegate(set)")
                        : QStringLiteral("setFileDailogDelegate(null)"));
}

QSharedPointer<LumoCefBrowser> LumoCefCoreApp::createPopupBrowser(
    const BrowserWindowOptions& options) {
    auto browser = QSharedPointer<LumoCefBrowser>::create(options);
    recordCall(QStringLiteral("createPopupBrowser(%1)").arg(options.url));
    return browser;
}

int LumoCefCoreApp::debugPort() const {
    QMutexLocker lock(&state().mutex);
    return state().debugPort;
}

namespace lumocefcore::testing {

QStringList coreCalls() {
    QMutexLocker lock(&state().mutex);
    return state().coreCalls;
}

void setDebugPort(int port) {
    QMutexLocker lock(&state().mutex);
    state().debugPort = port;
}

QList<SentReport> sentReports() {
    QMutexLocker lock(&state().mutex);
    return state().reports;
}

}  // namespace lumocefcore::testing
