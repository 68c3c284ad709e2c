// The crash reporter's functions, exported by the test program, which stands for the
// reporter's library.
#include <windows.h>

#include <QString>
#include <mutex>

#include "entryfixture.h"
#include "win32/testing.h"

namespace {

// A lock, since the exported functions can be called from any thread.
std::mutex g_mutex;
std::vector<std::string> g_calls;

// Formats the call as name(arg,arg): {L"k", L"v"} for SetCustomProperty gives
// "SetCustomProperty(k,v)", and a null argument shows as "<null>".
void record(const char* name, std::initializer_list<const wchar_t*> args) {
    QString text = QString::fromLatin1(name) + '(';
    bool first = true;
    for (const wchar_t* a : args) {
        text += (first ? "" : ",") + QString::fromWCharArray(a ? a : L"<null>");
        first = false;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back((text + ')').toStdString());
}

}  // namespace

extern "C" {
// extern "C" with default visibility exports these under their plain, unmangled names.
__attribute__((visibility("default"))) void SetCustomProperty(const wchar_t* key,
                                                              const wchar_t* value) {
    record("SetCustomProperty", {key, value});
}
__attribute__((visibility("default"))) void SetProductNameAndId(const wchar_t* name,
                                                                const wchar_t* id) {
    record("SetProductNameAndId", {name, id});
}
__attribute__((visibility("default"))) void SetProductVer(const wchar_t* version) {
    record("SetProductVer", {version});
}
}

// Returns a copy taken under the lock, so a caller can read it while calls go on.
std::vector<std::string> crashCalls() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_calls;
}

void clearCrashCalls() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.clear();
}

// The module that holds SetProductVer, which is the test program itself.
HMODULE crashReporterModule() {
    return win32::testing::moduleOf(reinterpret_cast<const void*>(&SetProductVer));
}
