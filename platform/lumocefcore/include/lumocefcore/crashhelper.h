// The CEF wrapper's crash helpers: repeated-crash detection through a file and a shared
// memory block, configuration switches and the GPU crash check.
//
// Every operation taking a stack text is usable from a crashing thread: texts are
// passed as plain character arrays and nothing here needs the caller to allocate.
#pragma once

#include <cstddef>
#include <cstdint>

namespace CrashReportHelper {

class CrashSharedMemMgr {
public:
    // `name` must outlive the object (a literal).
    explicit CrashSharedMemMgr(const char* name);
    ~CrashSharedMemMgr();
    CrashSharedMemMgr(const CrashSharedMemMgr&) = delete;
    CrashSharedMemMgr& operator=(const CrashSharedMemMgr&) = delete;

    bool init();
    bool testShareMem();
    // True when the same stack crashed a process of that type within `seconds`.
    bool matchPreCrash(const char* processType, int64_t now, const char* stack, int seconds);

private:
    const char* m_name;
};

class CrashUtil {
public:
    static bool readConfigForSwitch(const char* key, uint64_t uid);
    static bool disableGPUByDllCrash(const char* key, const char* name, uint64_t uid);
    static int testCrashFile(const char* name, const char* processType);
    // The stack of `length` bytes (UTF-8) in its reportable form, written into `out`
    // (terminated, at most size - 1 bytes); returns the bytes written.
    static size_t handleCrashStackStr(const char* stack, int length, char* out, size_t size);
    static bool matchPreCrashInFile(const char* name, const char* processType, int64_t now,
                                    const char* stack, int seconds);
    static void checkGPUDllCrash(const char* name, const char* stack, int64_t now);
};

}  // namespace CrashReportHelper
