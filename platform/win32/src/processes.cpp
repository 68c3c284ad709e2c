// Started and opened processes. Real processes are spawned with posix_spawn and polled
// with waitpid (children) or /proc (others); tests may switch to fake processes that
// run until the test ends them.
#include <windows.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "handles.h"
#include "platform/recorder.h"
#include "processes.h"
#include "resets.h"
#include "sysfiles.h"
#include "win32/testing.h"
#include "wide.h"

// The calling process's environment, passed unchanged to each spawned child.
extern char** environ;

using win32::detail::KernelObject;
using win32::detail::toUtf8;
using win32::testing::StartedProcess;

namespace {

// OpenProcess refuses ids at or above this one unless the registry already knows them, so a fake
// id never reaches /proc.
constexpr DWORD kFirstFakePid = 0x40000000;  // above any pid the platform hands out

// What is known of one process, shared by every handle on it.
struct ProcessState {
    DWORD pid = 0;
    bool child = false;  // spawned here: reaped with waitpid
    bool fake = false;   // ended only by the test
    std::mutex mutex;
    // Counts live ProcessObjects; forgetIfGone drops the state only once this is zero and the
    // process has ended.
    int handles = 0;  // open handles on the process
    bool exited = false;
    DWORD exitCode = STILL_ACTIVE;
    // Exit code reported when a child ends by a signal or waitpid fails. TerminateProcess stores
    // its code here before SIGKILL, so the killed child reports the code it was given.
    DWORD terminateCode = 1;

    // A fake or already ended process is answered from its fields. A child is reaped with a
    // non-blocking waitpid: a result equal to the pid ends it, a negative result ends it with
    // terminateCode, and zero means it still runs. Any other process ends with code 0 once it is
    // no longer alive, because its real code cannot be read.
    bool poll() {
        std::lock_guard<std::mutex> lock(mutex);
        if (exited || fake)
            return exited;
        if (child) {
            int status = 0;
            pid_t r = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
            if (r == static_cast<pid_t>(pid)) {
                exited = true;
                exitCode =
                    WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : terminateCode;
            } else if (r < 0) {
                exited = true;
                exitCode = terminateCode;
            }
        } else if (!aliveOnSystem()) {
            exited = true;
            exitCode = 0;
        }
        return exited;
    }

    // kill with signal 0 only probes; EPERM means the process exists under another user. The state
    // letter follows the last ')' because the command name in parentheses may itself contain one:
    // "12 (a) Z 1" finds 'Z' and counts as ended. An unreadable stat file counts as alive.
    bool aliveOnSystem() const {
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
            return false;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        size_t close = text.rfind(')');
        return close == std::string::npos || close + 2 >= text.size() || text[close + 2] != 'Z';
    }
};

void forgetIfGone(const std::shared_ptr<ProcessState>& state);

// Each handle counts itself in the shared state. Closing the last handle on an ended process
// removes that process from the registry, so its id no longer resolves.
class ProcessObject : public KernelObject {
public:
    ProcessObject(std::shared_ptr<ProcessState> state, DWORD access)
        : m_state(std::move(state)), m_access(access) {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->handles;
    }
    ~ProcessObject() override {
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            --m_state->handles;
        }
        forgetIfGone(m_state);
    }
    bool isSignaled() override { return m_state->poll(); }
    // A fake process changes only in endFakeProcess, which calls notifyStateChanged; a real one
    // can end at any moment and has to be polled.
    bool needsPolling() const override { return !m_state->fake; }
    const std::shared_ptr<ProcessState>& state() const { return m_state; }
    DWORD access() const { return m_access; }

private:
    std::shared_ptr<ProcessState> m_state;
    const DWORD m_access;
};

struct ProcessRegistry {
    std::mutex mutex;
    // Processes opened by OpenProcess that were not started here are never added, so each such
    // handle gets its own state.
    std::map<DWORD, std::shared_ptr<ProcessState>> known;  // children and fakes
    platform::Recorder<StartedProcess> started;
    bool fake = false;
    DWORD nextFakePid = kFirstFakePid;
    std::function<void(const StartedProcess&)> hook;
};

ProcessRegistry& registry() {
    static auto* r = new ProcessRegistry;
    return *r;
}

// A process that has ended and has no handle left is gone, as on Windows: its id finds
// nothing any more, and the table does not grow with every process a long run starts.
void forgetIfGone(const std::shared_ptr<ProcessState>& state) {
    ProcessRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.known.find(state->pid);
    // The identity check stops a stale state from erasing a newer entry that reuses its pid. The
    // registry mutex is taken before the state mutex, and poll locks the state on its own before
    // stateLock does.
    if (it == r.known.end() || it->second != state)
        return;
    state->poll();  // a child may have ended unseen
    std::lock_guard<std::mutex> stateLock(state->mutex);
    if (state->exited && state->handles == 0)
        r.known.erase(it);
}

std::shared_ptr<ProcessState> stateOf(HANDLE process) {
    // Any handle that is not a process object yields null, which callers report as
    // ERROR_INVALID_HANDLE.
    auto object = std::dynamic_pointer_cast<ProcessObject>(win32::detail::lookupHandle(process));
    return object ? object->state() : nullptr;
}

// Handles returned by CreateProcessW get every right by default.
HANDLE openState(const std::shared_ptr<ProcessState>& state, DWORD access = PROCESS_ALL_ACCESS) {
    return win32::detail::insertHandle(std::make_shared<ProcessObject>(state, access));
}

// Rights that a process of another user grants: looking at it, never changing it.
constexpr DWORD kForeignRights =
    SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ;

// Whether a process of the machine exists (a zombie still does, as an ended process whose
// object is still held does on Windows).
bool existsOnSystem(DWORD pid) {
    return win32::detail::systemPathExists("/proc/" + std::to_string(pid));
}

// The owner of a process of the machine, from its status; -1 when unknown.
long long ownerOf(DWORD pid) {
    std::string status;
    std::string uid;
    if (!win32::detail::readSystemFile("/proc/" + std::to_string(pid) + "/status", status) ||
        !win32::detail::fieldOf(status, "Uid", uid))
        return -1;
    char* end = nullptr;
    // Only the leading number of the Uid field is parsed; text with no number there counts as
    // unknown.
    const long long value = std::strtoll(uid.c_str(), &end, 10);
    return end == uid.c_str() ? -1 : value;
}

bool isFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string executableFolder() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    // When readlink fails the folder is empty, because find_last_of gives npos and npos + 1 wraps
    // to 0.
    return exe.substr(0, exe.find_last_of('/') + 1);
}

// A program named the Windows way, as a file of this platform: the path with slashes,
// with or without ".exe", as given or beside the calling program; else the bare name
// for a search of PATH.
std::string resolveProgram(std::string program) {
    std::replace(program.begin(), program.end(), '\\', '/');
    std::vector<std::string> names{program};
    if (program.size() > 4) {
        std::string tail = program.substr(program.size() - 4);
        std::transform(tail.begin(), tail.end(), tail.begin(), ::tolower);
        if (tail == ".exe")
            names.push_back(program.substr(0, program.size() - 4));
    }
    for (const std::string& name : names) {
        if (isFile(name))
            return name;
        if (name.find('/') == std::string::npos && isFile(executableFolder() + name))
            return executableFolder() + name;
    }
    return names.back();
}

}  // namespace

namespace win32::detail {

// Processes already known stay: handles on them may still be held.
void resetProcesses() {
    ProcessRegistry& r = registry();
    r.started.reset();
    // Declared before the lock guard, so it is destroyed after the lock is released, and a
    // callable that touches the registry in its destructor cannot deadlock.
    std::function<void(const StartedProcess&)> hook;  // released outside the lock
    std::lock_guard<std::mutex> lock(r.mutex);
    r.fake = false;
    hook.swap(r.hook);
}

}  // namespace win32::detail

namespace win32::testing {

// After the program name, 2n backslashes before a quote give n backslashes and toggle quoting,
// 2n+1 give n backslashes and a literal quote, and "" inside quotes is one quote. Backslashes not
// followed by a quote stay as they are. So a\\\"b gives a\"b, and "x y" gives x y.
std::vector<std::string> splitCommandLine(const std::string& commandLine) {
    std::vector<std::string> args;
    size_t i = 0;
    const size_t n = commandLine.size();
    // The program name: quoted or up to the first blank, without escapes.
    while (i < n && (commandLine[i] == ' ' || commandLine[i] == '\t'))
        ++i;
    if (i < n) {
        std::string first;
        if (commandLine[i] == '"') {
            ++i;
            while (i < n && commandLine[i] != '"')
                first += commandLine[i++];
            if (i < n)
                ++i;
        } else {
            while (i < n && commandLine[i] != ' ' && commandLine[i] != '\t')
                first += commandLine[i++];
        }
        args.push_back(first);
    }
    for (;;) {
        while (i < n && (commandLine[i] == ' ' || commandLine[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || (commandLine[i] != ' ' && commandLine[i] != '\t'))) {
            size_t slashes = 0;
            while (i < n && commandLine[i] == '\\') {
                ++slashes;
                ++i;
            }
            if (i < n && commandLine[i] == '"') {
                arg.append(slashes / 2, '\\');
                if (slashes % 2) {
                    arg += '"';
                } else if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
                    arg += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(slashes, '\\');
                // An unquoted blank after a run of backslashes appends nothing and ends the
                // argument in the outer loop.
                if (i < n && (quoted || (commandLine[i] != ' ' && commandLine[i] != '\t')))
                    arg += commandLine[i++];
            }
        }
        args.push_back(arg);
    }
    return args;
}

std::vector<StartedProcess> startedProcesses() {
    return registry().started.calls();
}

void clearStartedProcesses() {
    registry().started.clear();
}

void setFakeProcesses(bool fake) {
    ProcessRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.fake = fake;
}

void setProcessStartHook(std::function<void(const StartedProcess&)> hook) {
    ProcessRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.hook = std::move(hook);
}

// Fake ids count up from kFirstFakePid and are never reused. The state is registered without a
// handle and stays until it ends and its handles close.
DWORD createFakeProcess() {
    auto state = std::make_shared<ProcessState>();
    state->fake = true;
    ProcessRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    state->pid = r.nextFakePid++;
    r.known[state->pid] = state;
    return state->pid;
}

// Returns false for unknown ids, for real processes and for fakes that are already forgotten.
bool endFakeProcess(DWORD pid, DWORD exitCode) {
    std::shared_ptr<ProcessState> state;
    {
        ProcessRegistry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.known.find(pid);
        if (it == r.known.end() || !it->second->fake)
            return false;
        state = it->second;
    }
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->exited = true;
        state->exitCode = exitCode;
    }
    forgetIfGone(state);
    win32::detail::notifyStateChanged();
    return true;
}

}  // namespace win32::testing

extern "C" {

HANDLE GetCurrentProcess() {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

// A fake process only gets a registry entry, while a real one is spawned. The program comes from
// the application name, else from the first argument, and becomes argv[0] when the line has none.
// A path with a slash is spawned as given; a bare name is searched in PATH. Any spawn failure is
// reported as ERROR_FILE_NOT_FOUND.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD creationFlags, LPVOID,
                    LPCWSTR currentDirectory, LPSTARTUPINFOW, LPPROCESS_INFORMATION info) {
    if (!info || (!applicationName && !commandLine)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    StartedProcess record;
    record.application = applicationName ? toUtf8(applicationName) : std::string();
    record.commandLine = commandLine ? toUtf8(commandLine) : std::string();
    record.currentDirectory = currentDirectory ? toUtf8(currentDirectory) : std::string();
    record.creationFlags = creationFlags;

    ProcessRegistry& r = registry();
    bool fake;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        fake = r.fake;
    }
    std::shared_ptr<ProcessState> state;
    if (fake) {
        // createFakeProcess takes the registry mutex itself, so it is called before the lock below
        // is taken.
        DWORD pid = win32::testing::createFakeProcess();
        std::lock_guard<std::mutex> lock(r.mutex);
        state = r.known[pid];
    } else {
        std::vector<std::string> args = win32::testing::splitCommandLine(record.commandLine);
        std::string program = resolveProgram(!record.application.empty() ? record.application
                                             : args.empty()              ? std::string()
                                                                         : args[0]);
        if (args.empty())
            args.push_back(program);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string folder = record.currentDirectory;
        std::replace(folder.begin(), folder.end(), '\\', '/');
        if (!folder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        pid_t pid = 0;
        int rc = program.find('/') != std::string::npos
                     ? posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                     : posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        state = std::make_shared<ProcessState>();
        state->pid = static_cast<DWORD>(pid);
        state->child = true;
        std::lock_guard<std::mutex> lock(r.mutex);
        r.known[state->pid] = state;
    }
    record.processId = state->pid;
    r.started.record(record);
    std::function<void(const StartedProcess&)> hook;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        hook = r.hook;
    }
    // Process and thread handles share one state, which then counts two handles, and the thread id
    // equals the pid. The hook runs after both exist and outside the lock, so it may call back
    // into these functions.
    info->hProcess = openState(state);
    info->hThread = openState(state);
    info->dwProcessId = state->pid;
    info->dwThreadId = state->pid;
    if (hook)
        hook(record);
    return TRUE;
}

// Partly emulated: a process of another user (by the status's Uid) grants the rights to
// look at it only; the rights asked for are kept with the handle.
HANDLE OpenProcess(DWORD desiredAccess, BOOL, DWORD processId) {
    std::shared_ptr<ProcessState> state;
    {
        ProcessRegistry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.known.find(processId);
        if (it != r.known.end())
            state = it->second;
    }
    // A process not started here must exist in /proc. Asking for more than kForeignRights requires
    // the same uid, and an unknown owner (-1) is refused. A known child or fake is opened with
    // whatever rights are asked.
    if (!state) {
        state = std::make_shared<ProcessState>();
        state->pid = processId;
        if (processId == 0 || processId >= kFirstFakePid || !existsOnSystem(processId)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        if ((desiredAccess & ~kForeignRights) != 0 && ownerOf(processId) != getuid()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
    }
    return openState(state, desiredAccess);
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    auto state = stateOf(process);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A real process already seen as ended gives FALSE. One not spawned here reports 0 from poll
    // once it is gone, so the code stored below shows only for children.
    if (state->fake)
        return win32::testing::endFakeProcess(state->pid, exitCode) ? TRUE : FALSE;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->exited)
            return FALSE;
        state->terminateCode = exitCode;
    }
    return kill(static_cast<pid_t>(state->pid), SIGKILL) == 0 ? TRUE : FALSE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    auto state = stateOf(process);
    if (!state || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Polling first lets an exit that happened since the last check show up; STILL_ACTIVE is
    // returned while the process runs.
    state->poll();
    std::lock_guard<std::mutex> lock(state->mutex);
    *exitCode = state->exited ? state->exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD GetProcessId(HANDLE process) {
    if (process == GetCurrentProcess())
        return GetCurrentProcessId();
    auto state = stateOf(process);
    return state ? state->pid : 0;
}

}  // extern "C"

namespace win32::detail {

// Returns the pid only when the handle holds every requested right, else 0 with the last error
// set. A handle opened with PROCESS_QUERY_INFORMATION passes a request for
// PROCESS_QUERY_LIMITED_INFORMATION.
DWORD openedProcessId(HANDLE process, DWORD rights) {
    if (process == GetCurrentProcess())
        return GetCurrentProcessId();
    auto object = std::dynamic_pointer_cast<ProcessObject>(lookupHandle(process));
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    DWORD granted = object->access();
    // The full query right holds the limited one.
    if (granted & PROCESS_QUERY_INFORMATION)
        granted |= PROCESS_QUERY_LIMITED_INFORMATION;
    if ((granted & rights) != rights) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return object->state()->pid;
}

}  // namespace win32::detail
