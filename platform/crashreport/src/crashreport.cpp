// The crash-report library's exports: each records its call; a crash is one that a test
// simulates.
#include "crashreport/crashreport.h"

#include <QMutex>
#include <QString>

#include "crashreport/testing.h"
#include "platform/recorder.h"
#include "platform/testing.h"

namespace {

// Shared by the exported functions and the test controls; calls records through its own Recorder,
// while mutex guards initResult and callback. initResult starts at 1, and reset restores it.
struct State {
    platform::Recorder<QString, QStringList> calls;
    QMutex mutex;
    int initResult = 1;
    CrashCallBackFunc callback = nullptr;
};

State& state() {
    // Allocated once and never deleted, so it can still be used by calls made during static
    // destruction.
    static auto* s = new State;
    return *s;
}

void record(const QString& call) {
    state().calls.record(call);
}

QString text(const wchar_t* s) {
    // A null pointer gives an empty argument in the record, e.g. "InitBugReport(,2,)".
    return s ? QString::fromWCharArray(s) : QString();
}

}  // namespace

extern "C" {

// Partly emulated: no crash handler is installed.
int InitBugReport(const wchar_t* name, const wchar_t* version, const wchar_t* product) {
    record(QStringLiteral("InitBugReport(%1,%2,%3)").arg(text(name), text(version), text(product)));
    QMutexLocker lock(&state().mutex);
    return state().initResult;
}

// Partly emulated: the callback runs only on a crash that a test simulates.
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
    return state().calls.calls();
}

void reset() {
    state().calls.reset();
    QMutexLocker lock(&state().mutex);
    state().initResult = 1;
    state().callback = nullptr;
}

void setInitResult(int result) {
    QMutexLocker lock(&state().mutex);
    state().initResult = result;
}

// The callback is copied under the lock and called outside it, so a callback that calls
// SetCrashCallBack or reset does not deadlock on the non-recursive QMutex. Returns -1 when no
// callback is set; the first argument is always null.
int crash(const char* stack, int length) {
    CrashCallBackFunc callback;
    {
        QMutexLocker lock(&state().mutex);
        callback = state().callback;
    }
    return callback ? callback(nullptr, stack, length) : -1;
}

}  // namespace crashreport::testing

namespace {
// A static object whose construction passes reset to ResetRegistration when the library is
// initialised.
const platform::testing::ResetRegistration g_reset(&crashreport::testing::reset);
}
