// The stand-in client program: loads roomweb by name, as the client does, and shows
// what the library answers and what it logs through the client's logging.
#include <windows.h>

#include <cstdio>
#include <string>

#include "kzbase/testing.h"

namespace {

const char* const kExports[] = {
    "initCef",     "preloadCef",   "initCefWeb",          "createCefWeb",
    "closeCefWeb", "isUsedCefWeb", "flushStorage",        "setPerfomeMonitorInfo",
    "uninitCef",   "Run",          "InitVuzuViveduzeOsr",
};

void showLine(const kzbase::testing::LogLine& line) {
    std::printf("  [log %s] %s(%s:%u) %s: %s\n",
                line.logName.empty() ? "default" : line.logName.c_str(), line.tag.c_str(),
                line.moduleName.c_str(), line.line, line.function.c_str(), line.textUtf8().c_str());
}

}  // namespace

int main() {
    kzbase::testing::setLogSink(showLine);

    std::printf("lumoclient: loading roomweb.dll\n");
    HMODULE roomweb = LoadLibraryW(L"roomweb.dll");
    if (!roomweb) {
        std::printf("lumoclient: roomweb could not be loaded (error %u)\n", GetLastError());
        return 1;
    }
    char path[MAX_PATH] = {};
    GetModuleFileNameA(roomweb, path, sizeof path);
    std::printf("lumoclient: loaded %s\n", path);

    int found = 0;
    for (const char* name : kExports) {
        bool present = GetProcAddress(roomweb, name) != nullptr;
        found += present;
        std::printf("  export %-22s %s\n", name, present ? "present" : "not provided yet");
    }
    std::printf("lumoclient: %d of %zu exports present; %zu log lines written at load\n", found,
                sizeof kExports / sizeof kExports[0], kzbase::testing::logLines().size());

    FreeLibrary(roomweb);
    std::printf("lumoclient: unloaded roomweb\n");
    return 0;
}
