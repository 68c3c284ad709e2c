// Test controls of the Windows API stand-in. Only tests and stand-in programs include this.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace win32::testing {

// Restores the stand-in's state: every override, alias and hidden export of the modules;
// the real command line and process times; the DPI awareness; an empty registry; no
// message boxes shown or answers queued; no processes recorded, real processes started,
// no start hook; no keys down, metrics, version or window positions recorded, no focus,
// foreground window or stacking order; no message filter calls; the calling thread back
// in this process; no desktop picture; the host's local time; the default shell folders;
// the audio endpoint at level 0.6, not muted, no failing steps or calls. The tick count
// keeps its advance (time only moves forward), and kernel objects, windows (with their
// observers), device contexts and bitmaps stay with whoever holds them. Window owners and
// file attributes asked for are forgotten too. No frame bounds of the desktop window
// manager are set and no debugger output is kept. The system files and WMI rows go back to
// the machine's, the version numbers to 0.0.0, WOW64 off, no descriptions, the default
// system folder, no API calls recorded, no failing WMI step and the memory load at 50;
// threads that run go on.
void reset();

// ---- Modules ------------------------------------------------------------------------

// GetModuleFileNameA/W answer `path` for `module` (for paths in Windows form).
void overrideModuleFileName(HMODULE module, const std::string& path);
// GetProcAddress answers null for `procName` while hidden, on every module.
void hideExport(const std::string& procName, bool hidden);
// GetModuleHandle of `windowsName` answers `module` (a program or library that the test
// process stands for).
void addModuleAlias(const std::string& windowsName, HMODULE module);
// The module that contains `address`, as GetModuleHandleExW with FROM_ADDRESS finds it.
HMODULE moduleOf(const void* address);
// The platform file name under which a Windows library name is looked for.
std::string platformLibraryName(const std::string& windowsName);

// ---- The calling process ------------------------------------------------------------

// GetCommandLineW answers this text; empty goes back to the real one.
void setCommandLine(const std::wstring& commandLine);
// GetProcessTimes reports this creation time (100 ns units since 1601); 0 goes back to
// the real one. failProcessTimes makes it fail.
void setProcessCreationTime(uint64_t fileTime);
void failProcessTimes(bool fail);
// The value last given to SetProcessDpiAwareness; -1 until it is called.
int processDpiAwareness();

// ---- Started processes --------------------------------------------------------------

// Processes started with CreateProcessW, in order.
struct StartedProcess {
    std::string application;
    std::string commandLine;
    std::string currentDirectory;
    DWORD creationFlags = 0;
    DWORD processId = 0;
};
std::vector<StartedProcess> startedProcesses();
// Forgets the processes started so far (for tests that look at what follows a point).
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

// ---- Mutexes and file mappings ------------------------------------------------------

// Marks the named mutex as abandoned by its owner thread; false when no such mutex exists.
bool abandonMutex(const std::string& name);
// Names of the mappings still alive (held by a handle or a view), sorted.
std::vector<std::string> liveFileMappings();
// Views mapped and not yet unmapped, over every mapping.
int mappedViewCount();

// ---- Registry -----------------------------------------------------------------------

// Keys are created with their parents; key and value names ignore case. `value` is UTF-8
// and stored as REG_SZ with its terminator.
void setRegistryString(HKEY root, const std::string& subKey, const std::string& name,
                       const std::string& value);
void setRegistryValue(HKEY root, const std::string& subKey, const std::string& name, DWORD type,
                      const std::vector<BYTE>& data);
void deleteRegistryValue(HKEY root, const std::string& subKey, const std::string& name);
// Deletes the key with everything below it.
void deleteRegistryKey(HKEY root, const std::string& subKey);

// ---- Message boxes ------------------------------------------------------------------

// Message boxes, in the order shown. Texts are the bytes passed.
struct ShownMessageBox {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
};
std::vector<ShownMessageBox> shownMessageBoxes();
// The next boxes answer these, in order. Once they are used up, MB_OK boxes answer IDOK
// and MB_YESNO boxes IDNO.
void queueMessageBoxAnswer(int answer);

// ---- Windows and messages -----------------------------------------------------------

// Marks the calling thread as a thread of process `pid` (0: this process again). Windows
// it creates then belong to that process, and GetCurrentProcessId answers `pid` on it.
void setThreadProcessId(DWORD pid);

// Ends a fake process as a kill does: its windows vanish without a message, senders
// waiting on them fail, and its process handles become signalled.
bool killFakeProcess(DWORD pid, DWORD exitCode = 1);

// Live windows of a process, in creation order.
std::vector<HWND> windowsOfProcess(DWORD pid);

struct MessageFilterCall {
    HWND window;  // null for ChangeWindowMessageFilter
    UINT message;
    DWORD action;
};
std::vector<MessageFilterCall> messageFilterCalls();
// Forgets the calls so far (for tests that look at what follows a point).
void clearMessageFilterCalls();

// Serves the calling thread (its Qt events and its message queue) until `condition`
// holds or `milliseconds` have passed; answers the condition's last value.
bool waitUntil(const std::function<bool()>& condition, DWORD milliseconds = 5000);

// A message that a peer window received. For WM_COPYDATA, `dwData` and `data` hold the
// structure's value and a copy of its bytes.
struct ReceivedMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    ULONG_PTR dwData = 0;
    std::string data;
};

// Another process: a fake process with a thread of its own that serves its message
// queue. Its windows record what they receive and answer WM_COPYDATA with 1.
class PeerProcess {
public:
    PeerProcess();
    // Resumes a hung peer, ends the thread (its windows go with it) and the process.
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    DWORD pid() const { return m_pid; }

    // A recording window of `className` (registered in the peer on first use).
    HWND createWindow(const std::wstring& className, const std::wstring& title,
                      HWND parent = HWND_MESSAGE);
    // Runs `fn` on the peer's thread. The caller waits, serving what is sent to it
    // meanwhile, as a SendMessage does. Not while the peer hangs.
    void run(const std::function<void()>& fn);
    // Runs `fn` on the peer's thread without waiting for it.
    void post(const std::function<void()>& fn);
    // Sends WM_COPYDATA with `dwData` and `bytes` to `to` from the peer's thread, `from`
    // being the sending window (wParam), as SendMessageTimeoutW with SMTO_ABORTIFHUNG and
    // 3000 ms does; true when it was delivered.
    bool sendCopyData(HWND to, ULONG_PTR dwData, const std::string& bytes, HWND from = nullptr);

    std::vector<ReceivedMessage> received() const;
    // The received messages numbered `message`.
    std::vector<ReceivedMessage> received(UINT message) const;
    void clearReceived();
    // Waits (serving the caller as waitUntil does) for `count` messages numbered `message`.
    bool waitForMessages(UINT message, size_t count, DWORD milliseconds = 5000);

    // The peer stops serving its queue until resume(), like a hung application; returns
    // once it hangs.
    void hang();
    void resume();
    // Ends the process as killFakeProcess does; the thread keeps running.
    void kill();

    struct State;

private:
    DWORD m_pid = 0;
    DWORD m_threadId = 0;
    HWND m_control = nullptr;
    bool m_killed = false;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

// ---- Geometry and input -------------------------------------------------------------

void setKeyDown(int key, bool down);
void setSystemMetric(int index, int value);
// GetVersion answers this system version.
void setWindowsVersion(int major, int minor);
// Moves GetTickCount and GetTickCount64 forward for the rest of the process.
void advanceTickCount(DWORD milliseconds);

struct WindowPosCall {
    HWND window;
    HWND insertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
    DWORD tick = 0;  // GetTickCount when the call was made
};
std::vector<WindowPosCall> windowPosCalls();
// Forgets the calls so far (for tests that look at what follows a point).
void clearWindowPosCalls();

// The stacking order of top-level windows for WindowFromPoint, the top-most first; the
// windows not named lie below them. An empty list goes back to creation order.
void setStackingOrder(const std::vector<HWND>& topFirst);

// Called on the calling thread, after the change, whenever SetWindowPos (MoveWindow) or
// ShowWindow changed the window's rectangle, visibility or state: for stand-ins that keep
// objects of their own in step with one of their windows. The observer goes with the
// window; an empty function removes it.
void setWindowObserver(HWND window, std::function<void()> observer);

// SetWindowLongW with GWL_HWNDPARENT: the window and the owner it was given.
struct OwnerChange {
    HWND window;
    LONG owner;
};
std::vector<OwnerChange> ownerChanges();

// GetCursorPos answers this point.
void setCursorPos(int x, int y);
// A monitor: its whole rectangle and its work area, in screen pixels (right and bottom
// edges exclusive, as RECT has them), and the pixels of its display mode (0: its
// rectangle's).
struct Monitor {
    RECT area;
    RECT work;
    LONG modeWidth = 0;
    LONG modeHeight = 0;
};
// The monitors from now on; the first is the primary one. An empty list leaves none.
void setMonitors(const std::vector<Monitor>& monitors);

// ---- Desktop window manager ---------------------------------------------------------

// DwmGetWindowAttribute's extended frame bounds of the window from now on (the window's
// rectangle until set), in screen pixels.
void setDwmFrameBounds(HWND window, const RECT& bounds);

// ---- Debugger output ----------------------------------------------------------------

// The texts given to OutputDebugStringW, in UTF-8, in order.
std::vector<std::string> debugOutput();
// FlashWindowEx: the window and the flags, count and time-out it was given.
struct FlashCall {
    HWND window;
    DWORD flags;
    UINT count;
    DWORD timeout;
};
std::vector<FlashCall> flashCalls();

// ---- Screen pictures ----------------------------------------------------------------

// The desktop's pixels in screen coordinates: `area` (right and bottom edges exclusive)
// holds its rows one after the other, each pixel 0x00RRGGBB. Until set there is no
// desktop, and a transfer from the screen fails.
void setDesktop(const RECT& area, std::vector<uint32_t> pixels);
// Device contexts and bitmaps made and not yet released or deleted.
int liveGdiObjects();

// ---- Local time ---------------------------------------------------------------------

// GetLocalTime answers this moment from now on; until set, the host's local time.
void setLocalTime(const SYSTEMTIME& time);

// ---- Files --------------------------------------------------------------------------

// The paths GetFileAttributesExW was asked about, in UTF-8, in order.
std::vector<std::string> fileAttributeQueries();

// ---- Memory -------------------------------------------------------------------------

// GlobalMemoryStatusEx answers this total physical memory (8 GiB until set).
void setTotalPhysicalMemory(uint64_t bytes);
// GlobalMemoryStatusEx fails while set.
void setMemoryStatusFails(bool fails);
// GlobalMemoryStatusEx answers this memory load in percent (50 until set).
void setMemoryLoad(DWORD percent);

// ---- Shell folders ------------------------------------------------------------------

// SHGetFolderPathW answers `path` for `csidl` (CSIDL_APPDATA, CSIDL_PERSONAL); empty goes back to
// the default under the home folder.
void setShellFolder(int csidl, const std::wstring& path);
// While on, SHGetFolderPathW fails with E_FAIL.
void failShellFolders(bool fail);

// ---- Audio endpoint -----------------------------------------------------------------

// The default output device of the audio endpoint fake (mmdeviceapi.h): its master level
// (0.0 to 1.0, 0.6 after a reset) and mute state.
void setAudioVolume(float level);
float audioVolume();
void setAudioMuted(bool muted);
bool audioMuted();
// The steps of reaching the device and using it; a failing step answers E_FAIL (until
// the reset) and changes nothing.
enum class AudioStep {
    CreateEnumerator,
    DefaultEndpoint,
    ActivateVolume,
    ActivateClient,
    GetVolume,
    SetVolume,
    SetMute,
};
void failAudioStep(AudioStep step);
// The calls made on the fake, in order: "CoCreateInstance MMDeviceEnumerator",
// "GetDefaultAudioEndpoint render multimedia", "Activate IAudioEndpointVolume",
// "Activate IAudioClient", "GetMasterVolumeLevelScalar",
// "SetMasterVolumeLevelScalar 0.5", "SetMute 1".
std::vector<std::string> audioCalls();
// Objects of the fake that are not yet released.
int liveAudioObjects();

// ---- System figures, the machine's processes, threads -------------------------------

// While set, every /proc and /sys file that the stand-in reads comes from this table:
// path to content, a link's content being its target ("/proc/stat", "/proc/cpuinfo",
// "/proc/sys/kernel/hostname", "/proc/<pid>/status", "/proc/<pid>/stat",
// "/proc/<pid>/statm", "/proc/<pid>/exe", "/sys/block/<disk>/device/model", ...). A path
// that is not in it is missing; a folder lists what the table holds below it. An empty
// table goes back to the real files.
void setSystemFiles(std::map<std::string, std::string> files);
// Called with the path before every read from the table, on the reading thread (for
// tests that hold a reader in the middle of its work); an empty function removes it.
void setSystemFileHook(std::function<void(const std::string& path)> hook);
// RtlGetNtVersionNumbers of "ntdll.dll" answers these (0.0.0 until set).
void setNtVersion(DWORD major, DWORD minor, DWORD build);
// IsWow64Process answers this for every process (false until set).
void setWow64(bool wow64);
// The image at `path` (as K32GetModuleFileNameExW answers it) gets a version resource
// with this FileDescription.
void setFileDescription(const std::string& path, const std::wstring& description);
// GetSystemDirectoryW answers this ("C:\Windows\System32" until set).
void setSystemDirectory(const std::wstring& path);
// Threads started with _beginthreadex whose function has not returned yet.
int runningThreads();
// Threads now blocked in a wait of the stand-in with a time-out (not counting waits
// without one): a test that moves the clock waits for the thread it means to wake.
int timedWaiters();
// Calls of the functions that record themselves, in order, as texts:
//   "CreateEventW", "SetEvent", "_beginthreadex <thread id>", "CoCreateGuid",
//   "StringFromGUID2", "GetSystemDirectoryW", "ShellExecuteW <operation> <file> <show>",
//   "GetFileVersionInfoSizeW <path>", "CoInitialize <result>", "CoUninitialize",
//   "CoInitializeSecurity <result>", "CoCreateInstance WbemAdministrativeLocator",
//   "ConnectServer <namespace>", "CoSetProxyBlanket", "ExecQuery <query>".
// Results are written as 0x%08X.
std::vector<std::string> apiCalls();

// ---- COM and WMI --------------------------------------------------------------------

// A property value of a WMI row.
struct WmiValue {
    VARTYPE type = VT_NULL;
    std::wstring text;   // VT_BSTR
    int64_t number = 0;  // the number kinds and VT_BOOL
};
inline WmiValue wmiText(const std::wstring& text) {
    return {VT_BSTR, text, 0};
}
inline WmiValue wmiNumber(int32_t number) {
    return {VT_I4, std::wstring(), number};
}
// The properties of one row by name; a property not named is not found.
using WmiRow = std::map<std::string, WmiValue>;
// The rows of `wmiClass` from now on, in place of what the machine gives.
void setWmiRows(const std::string& wmiClass, std::vector<WmiRow> rows);

// The steps of a WMI query, each of which a test can make fail: CoInitialize answers
// RPC_E_CHANGED_MODE (COM set up otherwise on the thread), CoInitializeSecurity
// E_ACCESSDENIED, the locator's creation REGDB_E_CLASSNOTREG, the others WBEM_E_FAILED.
enum class WmiStep { Initialize, Security, CreateLocator, Connect, ProxyBlanket, Query, Next };
void failWmiStep(WmiStep step);
// CoInitialize calls not yet balanced by CoUninitialize, over every thread.
int comInitializations();
// Objects of WMI (locators, services, enumerators, class objects) not yet released.
int liveWmiObjects();

}  // namespace win32::testing
