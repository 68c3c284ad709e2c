// Test controls of the window stand-in, and the peer process that tests talk to.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <future>

#include "resets.h"
#include "win32/testing.h"
#include "window_internal.h"

using namespace win32::detail;

namespace win32::testing {

namespace {

// Private messages of a peer's control window.
constexpr UINT kRun = WM_APP + 0x3F0;   // lParam: the function, owned by the caller
constexpr UINT kPost = WM_APP + 0x3F1;  // lParam: the function, owned by the message
// Takes no parameters; the peer's thread stays inside controlProc until resume clears the hung
// flag.
constexpr UINT kHang = WM_APP + 0x3F2;

const wchar_t kControlClass[] = L"PeerProcessControl";

}  // namespace

// Shared by the test's thread and the peer's thread. The peer's windows keep only a raw pointer to
// it in GWLP_USERDATA, and the PeerProcess's shared_ptr keeps it alive for as long as those
// windows are used.
struct PeerProcess::State {
    mutable std::mutex mutex;
    std::condition_variable resumed;
    bool hung = false;
    // Set by the peer's own thread, unlike hung, so that hang can tell the peer has actually
    // reached the wait and is not merely about to.
    bool hanging = false;  // the peer's thread is inside the hang
    platform::Recorder<ReceivedMessage> received;
};

namespace {

// Null for a window whose user data was never set, such as one still inside CreateWindowExW.
PeerProcess::State* stateOf(HWND window) {
    return reinterpret_cast<PeerProcess::State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK controlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // The function stays owned by the caller, which is blocked in SendMessageW until this
        // returns, so its stack object is still alive here.
        case kRun:
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
            return 0;
        case kPost: {
            // Takes over the copy made by post, so it is deleted once the function returns or
            // throws.
            std::unique_ptr<std::function<void()>> fn(
                reinterpret_cast<std::function<void()>*>(lParam));
            (*fn)();
            return 0;
        }
        case kHang: {
            PeerProcess::State* s = stateOf(window);
            if (!s)
                return 0;
            std::unique_lock<std::mutex> lock(s->mutex);
            s->hanging = true;
            // The wait releases the mutex while blocked, so resume can take the lock and clear
            // hung. The predicate makes spurious wakeups harmless and returns at once if resume
            // already ran.
            s->resumed.wait(lock, [s] { return !s->hung; });
            s->hanging = false;
            return 0;
        }
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Records every message sent to a peer window whose user data is set, then gives it the usual
// handling.
LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (PeerProcess::State* s = stateOf(window)) {
        ReceivedMessage m;
        m.window = window;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        // The sender's COPYDATASTRUCT and buffer last only until the send returns, so the bytes
        // are copied into the record now.
        if (message == WM_COPYDATA && lParam) {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            m.dwData = cds->dwData;
            if (cds->lpData)
                m.data.assign(static_cast<const char*>(cds->lpData), cds->cbData);
        }
        s->received.record(std::move(m));
    }
    // A nonzero result reports the copy as accepted; WM_COPYDATA does not go to DefWindowProcW.
    if (message == WM_COPYDATA)
        return 1;
    return DefWindowProcW(window, message, wParam, lParam);
}

// True only when a Qt application and an event dispatcher for the current thread both exist;
// waitUntil then lets Qt pump the thread's events.
bool onQtThread() {
    return QCoreApplication::instance() && QAbstractEventDispatcher::instance();
}

}  // namespace

void setThreadProcessId(DWORD pid) {
    setThreadProcessMark(pid);
}

// Windows are removed under the registry lock and gathered by queue. Their pending messages are
// dropped only after the lock is released, with one call per queue, and then the process is ended.
bool killFakeProcess(DWORD pid, DWORD exitCode) {
    std::map<std::shared_ptr<ThreadQueue>, std::vector<HWND>> gone;
    {
        WindowRegistry& r = windowRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        for (auto it = r.windows.begin(); it != r.windows.end();) {
            if (it->second->processId == pid) {
                gone[it->second->queue].push_back(it->second->handle);
                it = r.windows.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& entry : gone)
        dropMessagesFor(entry.first, entry.second);
    return endFakeProcess(pid, exitCode);
}

std::vector<HWND> windowsOfProcess(DWORD pid) {
    std::vector<HWND> out;
    WindowRegistry& r = windowRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const auto& entry : r.windows) {
        if (entry.second->processId == pid)
            out.push_back(entry.second->handle);
    }
    return out;
}

std::vector<MessageFilterCall> messageFilterCalls() {
    return windowRegistry().filterCalls.calls();
}

void clearMessageFilterCalls() {
    windowRegistry().filterCalls.clear();
}

// Polls the condition while keeping the caller's thread responsive. After the deadline the
// condition is checked once more, so one that turns true at the deadline still counts. Unsigned
// subtraction of tick counts stays correct across a wrap of GetTickCount.
bool waitUntil(const std::function<bool()>& condition, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (condition())
            return true;
        if (GetTickCount() - start >= milliseconds)
            return condition();
        if (onQtThread()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        } else {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    // Posted again so that the caller's own message loop still sees the quit; the
                    // break stops pumping for this round.
                    PostQuitMessage(static_cast<int>(msg.wParam));  // left for the loop
                    break;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (condition())
            return true;
        // Input for this thread ends the nap early; other threads' progress is polled.
        MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, 0);
    }
}

// Starts the peer's thread, which takes the fake process's id as its own and creates a
// message-only control window carrying the shared state. The constructor blocks on the promise
// until the thread's id and window are known, so capturing the local promise by reference stays
// valid.
PeerProcess::PeerProcess() : m_state(std::make_shared<State>()) {
    m_pid = createFakeProcess();
    std::promise<std::pair<DWORD, HWND>> ready;
    m_thread = std::thread([this, &ready] {
        setThreadProcessId(m_pid);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = controlProc;
        wc.lpszClassName = kControlClass;
        RegisterClassExW(&wc);
        HWND control = CreateWindowExW(0, kControlClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       nullptr, nullptr);
        SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_state.get()));
        ready.set_value({GetCurrentThreadId(), control});
        MSG msg;
        // GetMessageW returns 0 for WM_QUIT and -1 on error, and the loop ends on either.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    });
    auto started = ready.get_future().get();
    m_threadId = started.first;
    m_control = started.second;
}

PeerProcess::~PeerProcess() {
    // Resume comes first: a hung peer would never get back to its loop to see WM_QUIT, and join
    // would block forever.
    resume();
    PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
    m_thread.join();
    // After kill the process has already been ended, so it is not ended twice.
    if (!m_killed)
        endFakeProcess(m_pid, 0);
}

// The window is created on the peer's thread, so it belongs to that thread and to the peer's
// process id. window is written through the reference before run returns.
HWND PeerProcess::createWindow(const std::wstring& className, const std::wstring& title,
                               HWND parent) {
    HWND window = nullptr;
    run([&] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = recordingProc;
        wc.lpszClassName = className.c_str();
        RegisterClassExW(&wc);  // fails harmlessly when the peer has the class already
        window =
            CreateWindowExW(0, className.c_str(), title.c_str(), 0, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, nullptr, nullptr);
        // User data is set only after creation, so the messages sent during CreateWindowExW are
        // not recorded.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_state.get()));
    });
    return window;
}

// Synchronous: SendMessageW returns only after controlProc has run fn on the peer's thread.
void PeerProcess::run(const std::function<void()>& fn) {
    SendMessageW(m_control, kRun, 0, reinterpret_cast<LPARAM>(&fn));
}

void PeerProcess::post(const std::function<void()>& fn) {
    // A heap copy, because the caller's function may be gone by the time the peer handles the
    // message. It is freed here if posting fails and by controlProc otherwise.
    auto* copy = new std::function<void()>(fn);
    if (!PostMessageW(m_control, kPost, 0, reinterpret_cast<LPARAM>(copy)))
        delete copy;
}

// Sends from the peer's thread, so the receiver sees a send from another thread. The result is
// true when SendMessageTimeoutW succeeds within 3000 ms; it gives up early when the target's
// thread is hung.
bool PeerProcess::sendCopyData(HWND to, ULONG_PTR dwData, const std::string& bytes, HWND from) {
    LRESULT sent = 0;
    run([&] {
        COPYDATASTRUCT cds{dwData, static_cast<DWORD>(bytes.size()),
                           const_cast<char*>(bytes.data())};
        DWORD_PTR result = 0;
        sent = SendMessageTimeoutW(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from),
                                   reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG, 3000, &result);
    });
    return sent != 0;
}

std::vector<ReceivedMessage> PeerProcess::received() const {
    return m_state->received.calls();
}

// Filters a copy of the record. For example, when a window got WM_SIZE, WM_COPYDATA and WM_SIZE,
// asking for WM_SIZE returns both WM_SIZE entries in order.
std::vector<ReceivedMessage> PeerProcess::received(UINT message) const {
    std::vector<ReceivedMessage> out;
    for (const ReceivedMessage& m : m_state->received.calls()) {
        if (m.message == message)
            out.push_back(m);
    }
    return out;
}

void PeerProcess::clearReceived() {
    m_state->received.clear();
}

// For example, a count of 2 returns true once two such messages are recorded, and the caller's
// messages are pumped meanwhile.
bool PeerProcess::waitForMessages(UINT message, size_t count, DWORD milliseconds) {
    return waitUntil([&] { return received(message).size() >= count; }, milliseconds);
}

// hung is set before the message is posted, so the peer's wait cannot miss it. If the post fails,
// there is no wait.
void PeerProcess::hang() {
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->hung = true;
    }
    // Messages sent to the peer go before posted ones: it hangs only once it got there.
    if (PostMessageW(m_control, kHang, 0, 0)) {
        // Uses waitUntil's default timeout. Its return value is ignored, so hang can return before
        // the peer is blocked.
        waitUntil([this] {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            return m_state->hanging;
        });
    }
}

// Harmless when the peer is not hung; the destructor relies on that. notify_all runs after the
// lock is released, so the woken peer can take it at once.
void PeerProcess::resume() {
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->hung = false;
    }
    m_state->resumed.notify_all();
}

// The flag is set first so the destructor does not end the process again. The peer's thread keeps
// running until the destructor stops it.
void PeerProcess::kill() {
    m_killed = true;
    killFakeProcess(m_pid);
}

}  // namespace win32::testing

namespace win32::detail {

// Windows and queues stay with their threads; only what tests set or read is restored.
void resetWindows() {
    // The peer's process mark on the calling thread goes back to 0, and the recorded
    // message-filter calls are cleared.
    windowRegistry().filterCalls.reset();
    setThreadProcessMark(0);
}

}  // namespace win32::detail
