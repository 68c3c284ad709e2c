// Test controls of the Windows API stand-in. Only tests and stand-in programs include this.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32/types.h"

namespace win32::testing {

// GetModuleFileNameA/W answer `path` for `module` until cleared (for paths in Windows form).
void overrideModuleFileName(HMODULE module, const std::string& path);
// GetProcAddress answers null for `procName` while hidden, on every module.
void hideExport(const std::string& procName, bool hidden);
// GetModuleHandle of `windowsName` answers `module` (a program or library that the test
// process stands for), until reset.
void addModuleAlias(const std::string& windowsName, HMODULE module);
// Drops every override, alias and hidden export.
void reset();

// GetCommandLineW answers this text until set again; empty goes back to the real one.
void setCommandLine(const std::wstring& commandLine);
// GetProcessTimes reports this creation time (100 ns units since 1601) until set to 0;
// failProcessTimes makes it fail.
void setProcessCreationTime(uint64_t fileTime);
void failProcessTimes(bool fail);

// Marks the named mutex as abandoned by its owner thread; false when no such mutex exists.
bool abandonMutex(const std::string& name);

// The module that contains `address`, as GetModuleHandleExW with FROM_ADDRESS finds it.
HMODULE moduleOf(const void* address);
// The platform file name under which a Windows library name is looked for.
std::string platformLibraryName(const std::string& windowsName);

// Processes started with CreateProcessW, in order.
struct StartedProcess {
    std::string application;
    std::string commandLine;
    std::string currentDirectory;
    DWORD creationFlags = 0;
    DWORD processId = 0;
};
std::vector<StartedProcess> startedProcesses();
void clearStartedProcesses();
// While on, CreateProcessW starts nothing real: each start gets a fake process with a
// pid of its own, running until endFakeProcess.
void setFakeProcesses(bool fake);
// Called after every successful start (real or fake).
void setProcessStartHook(std::function<void(const StartedProcess&)> hook);
// A fake running process (a peer for tests); OpenProcess finds it by its pid.
DWORD createFakeProcess();
// Ends a fake process with the exit code; false for a pid that is not a fake process.
bool endFakeProcess(DWORD pid, DWORD exitCode);
// The arguments of a Windows command line, split as the C runtime does.
std::vector<std::string> splitCommandLine(const std::string& commandLine);

}  // namespace win32::testing
#include "win32/testing_tools.h"
#include "win32/testing_window.h"
#include "win32/testing_filemapping.h"
#include "win32/testing_geometry.h"
