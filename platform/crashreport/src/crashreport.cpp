// Partly emulated: no crash handler is installed; the calls are recorded and a crash is
// simulated by tests.
#include "crashreport/crashreport.h"

#include <QMutex>
#include <QString>

#include "crashreport/testing.h"

namespace {

struct State {
    QMutex mutex;
    QStringList calls;
    int initResult = 1;
    CrashCallBackFunc callback = nullptr;
};

State& state() {
    static auto* s = new State;
    return *s;
}

void record(const QString& call) {
    QMutexLocker lock(&state().mutex);
    state().calls.append(call);
}

QString text(const wchar_t* s) {
    return s ? QString::fromWCharArray(s) : QString();
}

}  // namespace

extern "C" {

int InitBugReport(const wchar_t* name, const wchar_t* version, const wchar_t* product) {
    record(QStringLiteral("InitBugReport(%1,%2,%3)").arg(text(name), text(version), text(product)));
    QMutexLocker lock(&state().mutex);
    return state().initResult;
}

void SetCrashCallBack(CrashCallBackFunc callback) {
    record(QStringLiteral("SetCrashCallBack"));
    QMutexLocker lock(&state().mutex);
    state().callback = callback;
}

void SetCustomProperty(const wchar_t* key, const wchar_t* value) {
    record(QStringLiteral("SetCustomProperty(%1,%2)").arg(text(key), text(value)));
}

void SetProductNameAndId(const wchar_t* name, const wchar_t* id) {
    record(QStringLiteral("SetProductNameAndId(%1,%2)").arg(text(name), text(id)));
}

void SetProductVer(const wchar_t* version) {
    record(QStringLiteral("SetProductVer(%1)").arg(text(version)));
}

void SetShowReportUI(int show) {
    record(QStringLiteral("SetShowReportUI(%1)").arg(show));
}

}  // extern "C"

namespace crashreport::testing {

QStringList calls() {
    QMutexLocker lock(&state().mutex);
    return state().calls;
}

void reset() {
    QMutexLocker lock(&state().mutex);
    state().calls.clear();
    state().initResult = 1;
    state().callback = nullptr;
}

void setInitResult(int result) {
    QMutexLocker lock(&state().mutex);
    state().initResult = result;
}

int crash(const char* stack, int length) {
    CrashCallBackFunc callback;
    {
        QMutexLocker lock(&state().mutex);
        callback = state().callback;
    }
    return callback ? callback(nullptr, stack, length) : -1;
}

}  // namespace crashreport::testing
