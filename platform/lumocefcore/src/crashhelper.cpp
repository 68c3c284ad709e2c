// The crash helpers keep no file or shared memory: each answers what the test set and
// records its call.
#include "lumocefcore/crashhelper.h"

#include <QString>
#include <algorithm>
#include <cstring>

#include "state.h"

using lumocefcore::detail::recordCrashCall;
using lumocefcore::detail::state;

namespace lumocefcore::detail {

void recordCrashCall(const QString& call) {
    state().crashCalls.record(call);
}

}  // namespace lumocefcore::detail

namespace {

lumocefcore::testing::CrashControls controls() {
    QMutexLocker lock(&state().mutex);
    return state().crash;
}

QString text(const char* s) {
    return QString::fromUtf8(s ? s : "");
}

}  // namespace

namespace CrashReportHelper {

CrashSharedMemMgr::CrashSharedMemMgr(const char* name) : m_name(name) {}

CrashSharedMemMgr::~CrashSharedMemMgr() = default;

// Partly emulated: no shared memory is made.
bool CrashSharedMemMgr::init() {
    recordCrashCall(QStringLiteral("CrashSharedMemMgr(%1)::init").arg(text(m_name)));
    return true;
}

// Partly emulated: answers what the test set; no shared memory.
bool CrashSharedMemMgr::testShareMem() {
    return controls().testShareMem;
}

// Partly emulated: answers what the test set; no shared memory.
bool CrashSharedMemMgr::matchPreCrash(const char* processType, int64_t now, const char* stack,
                                      int seconds) {
    recordCrashCall(QStringLiteral("matchPreCrash(%1,%2,%3,%4)")
                        .arg(text(processType))
                        .arg(now)
                        .arg(text(stack))
                        .arg(seconds));
    return controls().preCrashInSharedMem;
}

// Partly emulated: answers what the test set; no configuration is read.
bool CrashUtil::readConfigForSwitch(const char* key, uint64_t uid) {
    recordCrashCall(QStringLiteral("readConfigForSwitch(%1,%2)").arg(text(key)).arg(uid));
    return controls().configSwitch;
}

// Partly emulated: answers what the test set; no file is read or written.
bool CrashUtil::disableGPUByDllCrash(const char* key, const char* name, uint64_t uid) {
    recordCrashCall(
        QStringLiteral("disableGPUByDllCrash(%1,%2,%3)").arg(text(key), text(name)).arg(uid));
    return controls().disableGpu;
}

// Partly emulated: answers what the test set; no file is read or written.
int CrashUtil::testCrashFile(const char* name, const char* processType) {
    recordCrashCall(QStringLiteral("testCrashFile(%1,%2)").arg(text(name), text(processType)));
    return controls().testCrashFile;
}

size_t CrashUtil::handleCrashStackStr(const char* stack, int length, char* out, size_t size) {
    if (!out || size == 0)
        return 0;
    const size_t n = stack && length > 0 ? std::min(size_t(length), size - 1) : 0;
    if (n)
        std::memcpy(out, stack, n);
    out[n] = '\0';
    return n;
}

// Partly emulated: answers what the test set; no file is read or written.
bool CrashUtil::matchPreCrashInFile(const char* name, const char* processType, int64_t now,
                                    const char* stack, int seconds) {
    recordCrashCall(QStringLiteral("matchPreCrashInFile(%1,%2,%3,%4,%5)")
                        .arg(text(name), text(processType))
                        .arg(now)
                        .arg(text(stack))
                        .arg(seconds));
    return controls().preCrashInFile;
}

// Partly emulated: only records the call; no file is written.
void CrashUtil::checkGPUDllCrash(const char* name, const char* stack, int64_t now) {
    recordCrashCall(
        QStringLiteral("checkGPUDllCrash(%1,%2,%3)").arg(text(name), text(stack)).arg(now));
}

}  // namespace CrashReportHelper

namespace lumocefcore::testing {

void setCrashControls(const CrashControls& c) {
    QMutexLocker lock(&state().mutex);
    state().crash = c;
}

QStringList crashCalls() {
    return state().crashCalls.calls();
}

}  // namespace lumocefcore::testing
