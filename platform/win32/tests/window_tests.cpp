/*
 * Checks windows and messages in the Win32 layer under test: window classes per process, window
 * texts and longs, FindWindow searches, and message passing between this process, plain threads
 * and a PeerProcess whose windows report the peer's own process id. LocalWindow gives the calling
 * thread a message-only window whose procedure logs every message into one shared list, which
 * tests then count by message. Tests that cross threads wait with waitUntil or a ready flag before
 * posting. The last tests cover calls made after a thread's queue is gone, and waits that mix
 * handles with queued input.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

// A window of this process on the calling thread that counts what it receives.
struct LocalWindow {
    // One list is shared by every LocalWindow and by any window given proc, so a test that swaps
    // proc in clears it first.
    static inline std::vector<MSG> seen;
    HWND hwnd = nullptr;
    std::wstring className;

    // Logs every message before handling it. WM_COPYDATA is answered with dwData plus cbData, for
    // example 10 + 2 = 12 for the copy the peer sends in the served-thread test; all other
    // messages go to DefWindowProcW.
    static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        seen.push_back(MSG{h, m, w, l, 0, {0, 0}});
        if (m == WM_COPYDATA) {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
            return static_cast<LRESULT>(cds->dwData + cds->cbData);
        }
        return DefWindowProcW(h, m, w, l);
    }

    // The default parent HWND_MESSAGE makes a message-only window, which a top-level FindWindow
    // search does not see.
    explicit LocalWindow(const std::wstring& cls, const std::wstring& title = L"local",
                         HWND parent = HWND_MESSAGE)
        : className(cls) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = proc;
        wc.lpszClassName = cls.c_str();
        RegisterClassExW(&wc);
        hwnd = CreateWindowExW(0, cls.c_str(), title.c_str(), 0, 0, 0, 0, 0, parent, nullptr,
                               nullptr, nullptr);
        // The list is cleared after creation so that messages sent during creation do not count.
        seen.clear();
    }
    // The window is destroyed before the class is unregistered, because a class that still has
    // windows cannot be unregistered.
    ~LocalWindow() {
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        UnregisterClassW(className.c_str(), nullptr);
    }
    // Counts logged messages of one kind across every window using proc.
    static size_t count(UINT message) {
        size_t n = 0;
        for (const MSG& m : seen)
            n += m.message == message;
        return n;
    }
};

TEST(Win32Windows, ClassesBelongToTheirProcess) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"TestClassA";
    EXPECT_NE(RegisterClassExW(&wc), 0);
    wc.lpszClassName = L"testclassa";
    // Class names match without regard to case, so this lower-case spelling is already taken.
    EXPECT_EQ(RegisterClassExW(&wc), 0) << "class names ignore case";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    // The upper-case spelling finds the class as well.
    HWND w = CreateWindowExW(0, L"TESTCLASSA", L"t", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(w, nullptr);
    // The class cannot be removed while one of its windows lives.
    EXPECT_FALSE(UnregisterClassW(L"TestClassA", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_TRUE(UnregisterClassW(L"TestClassA", nullptr));

    // After unregistering, the name no longer makes windows.
    EXPECT_EQ(
        CreateWindowExW(0, L"TestClassA", L"t", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));

    // Another process may register the same name.
    wt::PeerProcess peer;
    // Classes belong to each process, so the peer can register and use the same name.
    HWND peerWindow = peer.createWindow(L"TestClassA", L"peer");
    EXPECT_NE(peerWindow, nullptr);
}

TEST(Win32Windows, TextsAndLongs) {
    HWND w = CreateWindowExW(0, L"STATIC", L"IpcLogic", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    wchar_t buf[5];
    // A buffer of 5 takes 4 characters plus the terminator, and the return is the 4 copied while
    // the full text is 8 long.
    EXPECT_EQ(GetWindowTextW(w, buf, 5), 4);
    EXPECT_EQ(std::wstring(buf), L"IpcL") << "cut to the buffer, terminated";
    EXPECT_EQ(GetWindowTextLengthW(w), 8);
    EXPECT_TRUE(SetWindowTextW(w, L"x"));
    EXPECT_EQ(GetWindowTextW(w, buf, 5), 1);

    // A STATIC window starts with DefWindowProcW as its procedure.
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&DefWindowProcW));
    // The return is the previous value, which is 0 for user data never set.
    EXPECT_EQ(SetWindowLongPtrW(w, GWLP_USERDATA, 42), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 42);
    // Swapping in LocalWindow::proc sends later messages through its log; the return is the
    // procedure it replaced.
    LONG_PTR old =
        SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LocalWindow::proc));
    EXPECT_EQ(old, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
    LocalWindow::seen.clear();
    // DefWindowProcW answers the user message with 0.
    EXPECT_EQ(SendMessageW(w, WM_USER + 1, 7, 8), 0);
    ASSERT_EQ(LocalWindow::count(WM_USER + 1), 1u);
    EXPECT_EQ(LocalWindow::seen[0].wParam, 7u);

    DWORD pid = 0;
    // The window's thread and process are the caller's own.
    EXPECT_EQ(GetWindowThreadProcessId(w, &pid), GetCurrentThreadId());
    EXPECT_EQ(pid, GetCurrentProcessId());
    EXPECT_TRUE(DestroyWindow(w));
    // WM_DESTROY passed through the swapped-in procedure, so it was logged.
    EXPECT_EQ(LocalWindow::count(WM_DESTROY), 1u);
    // A destroyed window has no thread, so 0 is returned, and text reads fail with
    // ERROR_INVALID_WINDOW_HANDLE.
    EXPECT_EQ(GetWindowThreadProcessId(w, &pid), 0u);
    EXPECT_EQ(GetWindowTextW(w, buf, 5), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(Win32Windows, FindWindowSearches) {
    wt::PeerProcess peer;
    // Two top-level windows (null parent) and one message-only window, all of one class and all in
    // the peer.
    HWND topA = peer.createWindow(L"FindClass", L"Alpha", nullptr);
    HWND topB = peer.createWindow(L"FindClass", L"", nullptr);
    HWND hidden = peer.createWindow(L"FindClass", L"Hidden", HWND_MESSAGE);

    // Each case gives the parent passed to FindWindowExW, the class and title to match (null
    // matches any), and the window expected.
    struct Case {
        const char* name;
        HWND parent;
        const wchar_t* cls;
        const wchar_t* title;
        HWND expected;
    };
    // clang-format off
    const Case cases[] = {
        {"NullNameFindsFirstOfClass", nullptr, L"FindClass", nullptr, topA},
        {"EmptyNameFindsOnlyEmptyTitle", nullptr, L"FindClass", L"", topB},
        {"NamesIgnoreCase", nullptr, L"findclass", L"ALPHA", topA},
        {"MessageOnlyNotTopLevel", nullptr, L"FindClass", L"Hidden", nullptr},
        {"MessageOnlyThroughHwndMessage", HWND_MESSAGE, L"FindClass", L"Hidden", hidden},
        {"AnyClassByName", nullptr, nullptr, L"Alpha", topA},
        {"UnknownClass", nullptr, L"Nope", nullptr, nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Names the failing case in the test output.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindWindowExW(c.parent, nullptr, c.cls, c.title), c.expected);
    }
    EXPECT_EQ(FindWindowW(L"FindClass", nullptr), topA);
    // Given a window to start after, the search continues from it in creation order, so topA is
    // followed by topB.
    EXPECT_EQ(FindWindowExW(nullptr, topA, L"FindClass", nullptr), topB) << "continues after";
}

TEST(Win32Messages, PeerWindowsBelongToThePeerProcess) {
    wt::PeerProcess peer;
    HWND w = peer.createWindow(L"PeerOwned", L"p");
    DWORD pid = 0;
    DWORD tid = GetWindowThreadProcessId(w, &pid);
    EXPECT_EQ(pid, peer.pid());
    // The window's thread is the peer's thread, not this one.
    EXPECT_NE(tid, GetCurrentThreadId());
    DWORD seenPid = 0;
    // run executes the lambda in the peer, where the current process id is the peer's.
    peer.run([&] { seenPid = GetCurrentProcessId(); });
    EXPECT_EQ(seenPid, peer.pid());
    EXPECT_NE(GetCurrentProcessId(), peer.pid());
    // The peer's newest window is listed last.
    EXPECT_EQ(wt::windowsOfProcess(peer.pid()).back(), w);
}

TEST(Win32Messages, CopyDataIsCopiedAcrossThreads) {
    wt::PeerProcess peer;
    HWND w = peer.createWindow(L"CopyTarget", L"t");
    // The four bytes include a NUL and 0xff, so the string is built with an explicit length to
    // hold them.
    std::string bytes("a\0b\xff", 4);
    COPYDATASTRUCT cds{77, static_cast<DWORD>(bytes.size()), bytes.data()};
    DWORD_PTR result = 0;
    // The send uses SMTO_ABORTIFHUNG and a 3 s limit, and the peer's answer of 1 lands in result.
    EXPECT_TRUE(SendMessageTimeoutW(w, WM_COPYDATA, 5, reinterpret_cast<LPARAM>(&cds),
                                    SMTO_ABORTIFHUNG, 3000, &result));
    EXPECT_EQ(result, 1u);
    auto got = peer.received(WM_COPYDATA);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].dwData, 77u);
    EXPECT_EQ(got[0].data, bytes);
    EXPECT_EQ(got[0].wParam, 5u);
    // lParam differs from the sender's pointer, so the receiver got its own copy of the structure
    // and the bytes.
    EXPECT_NE(got[0].lParam, reinterpret_cast<LPARAM>(&cds)) << "the receiver gets a copy";

    // WM_COPYDATA can only be sent; posting it is refused.
    EXPECT_FALSE(PostMessageW(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
}

TEST(Win32Messages, SendTimesOutOnAHungPeerAndFailsOnAKilledOne) {
    wt::PeerProcess peer;
    HWND w = peer.createWindow(L"HungTarget", L"t");
    // A hung peer handles no messages until resume.
    peer.hang();
    DWORD_PTR result = 0;
    const DWORD start = GetTickCount();
    // The send fails after the 100 ms limit with ERROR_TIMEOUT, and the elapsed tick count shows
    // that the full limit was waited.
    EXPECT_EQ(SendMessageTimeoutW(w, WM_USER, 0, 0, SMTO_ABORTIFHUNG, 100, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_GE(GetTickCount() - start, 100u);
    peer.resume();
    // The timed-out message stays queued and is handled once the peer resumes.
    EXPECT_TRUE(peer.waitForMessages(WM_USER, 1)) << "a timed-out message is still delivered";

    // A SYNCHRONIZE handle is signalled when the peer ends; the peer is still running here.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, peer.pid());
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    peer.hang();
    std::atomic<bool> sending{true};
    LRESULT sent = 1;
    // SendMessageW has no time limit, so the sender stays blocked on the hung peer until kill
    // releases it.
    std::thread sender([&] {
        sent = SendMessageW(w, WM_USER + 2, 0, 0);
        sending = false;
    });
    peer.kill();
    sender.join();
    EXPECT_FALSE(sending);
    EXPECT_EQ(sent, 0) << "a sender waiting on a killed process is let go";
    // Killing the peer destroys its windows and signals its process handle.
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(WaitForSingleObject(process, 1000), WAIT_OBJECT_0);
    // A send to a destroyed window fails with ERROR_INVALID_WINDOW_HANDLE, not with a timeout.
    EXPECT_EQ(SendMessageTimeoutW(w, WM_USER, 0, 0, 0, 100, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    CloseHandle(process);
}

TEST(Win32Messages, QtThreadServesPostedAndSentMessages) {
    LocalWindow local(L"QtServed");
    wt::PeerProcess peer;
    // The peer posts to this thread's window, so the count can reach 1 only while this thread's
    // queue is served during the wait.
    peer.post([&] { PostMessageW(local.hwnd, WM_USER + 3, 1, 2); });
    EXPECT_TRUE(wt::waitUntil([] { return LocalWindow::count(WM_USER + 3) == 1; }));

    // While this thread waits in a send to the peer, the peer's send to this thread is
    // served, as on Windows; otherwise both would wait for ever.
    LRESULT answer = 0;
    // run blocks this thread until the peer's lambda returns, and meanwhile the peer's send to
    // local runs proc here.
    peer.run([&] {
        std::string text = "hi";
        COPYDATASTRUCT cds{10, 2, text.data()};
        answer = SendMessageW(local.hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    });
    // This is proc's answer for WM_COPYDATA: dwData 10 plus cbData 2.
    EXPECT_EQ(answer, 12);
}

TEST(Win32Messages, MessageLoopOnAPlainThread) {
    std::vector<UINT> order;
    DWORD quitCode = 0;
    HWND window = nullptr;
    std::atomic<bool> ready{false};
    std::thread loop([&] {
        // The window is created on the loop thread, so that thread's queue receives its messages.
        window = CreateWindowExW(0, L"STATIC", L"loop", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 nullptr, nullptr);
        SetWindowLongPtrW(window, GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) {
                              if (m == WM_DESTROY)
                                  PostQuitMessage(9);
                              return DefWindowProcW(h, m, w, l);
                          }));
        // ready is set only after the window and its procedure are in place, so the test thread's
        // posts reach the new procedure.
        ready = true;
        MSG msg;
        // GetMessageW returns 0 for WM_QUIT, which ends the loop without recording it; an error
        // return of -1 also ends it.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            order.push_back(msg.message);
            DispatchMessageW(&msg);
        }
        // The quit message carries PostQuitMessage's code in wParam.
        quitCode = static_cast<DWORD>(msg.wParam);
    });
    ASSERT_TRUE(wt::waitUntil([&] { return ready.load(); }));
    PostMessageW(window, WM_USER, 0, 0);
    PostMessageW(window, WM_USER + 1, 0, 0);
    PostMessageW(window, WM_CLOSE, 0, 0);  // the default procedure destroys the window
    loop.join();
    // WM_CLOSE is recorded before its dispatch destroys the window, and the quit posted during
    // that dispatch ends the loop.
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_CLOSE}));
    EXPECT_EQ(quitCode, 9u);
    EXPECT_FALSE(IsWindow(window));
}

// What a thread-local object's destructor got from calls made after its thread's queue
// was retired, as a static destructor at exit makes them.
struct LateCalls {
    // The fields start at values that the calls under test do not give back, so a field left
    // unchanged shows that its call was never reached.
    bool ran = false;
    BOOL peeked = -2;
    BOOL posted = -2;
    BOOL got = -2;
    HWND made = reinterpret_cast<HWND>(1);
};
// The object is global so the results outlive the thread that writes them.
LateCalls g_lateCalls;

struct CallsAtThreadEnd {
    // Runs at thread end, after the queue has been retired, so each call here finds no queue.
    ~CallsAtThreadEnd() {
        MSG msg;
        g_lateCalls.peeked = PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
        g_lateCalls.posted = PostMessageW(nullptr, WM_USER, 0, 0);
        g_lateCalls.got = GetMessageW(&msg, nullptr, 0, 0);
        PostQuitMessage(0);
        g_lateCalls.made = CreateWindowExW(0, L"STATIC", L"late", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                           nullptr, nullptr, nullptr);
        g_lateCalls.ran = true;
    }
};

TEST(Win32Messages, CallsAfterTheQueueIsGoneFindNoQueue) {
    // Puts the marker values back before the thread runs.
    g_lateCalls = LateCalls();
    std::thread([] {
        // Made before the thread's queue, so ended after it.
        thread_local CallsAtThreadEnd atEnd;
        (void)atEnd;
        // While the queue lives, posting and peeking both work.
        EXPECT_TRUE(PostMessageW(nullptr, WM_USER, 0, 0));
        MSG msg;
        EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "the queue while it lives";
    }).join();
    ASSERT_TRUE(g_lateCalls.ran);
    EXPECT_FALSE(g_lateCalls.peeked);
    EXPECT_FALSE(g_lateCalls.posted);
    // With no queue, GetMessageW returns -1, the error value, and not the 0 that a quit gives.
    EXPECT_EQ(g_lateCalls.got, -1);
    // No window can be made once the queue is gone.
    EXPECT_EQ(g_lateCalls.made, nullptr);
}

TEST(Win32Messages, WindowsEndWithTheirThread) {
    HWND window = nullptr;
    std::thread([&] {
        window = CreateWindowExW(0, L"STATIC", L"short", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 nullptr, nullptr);
    }).join();
    EXPECT_NE(window, nullptr);
    // The window ended with its thread when that thread returned.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
}

TEST(Win32Messages, MsgWaitWakesOnInputOrObjects) {
    // A new thread, so its queue starts empty.
    std::thread([] {
        // The fake process keeps running until endFakeProcess is called.
        DWORD pid = wt::createFakeProcess();
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
        // With nothing signalled and no input, the wait times out after 20 ms.
        EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &process, 20, QS_ALLINPUT, 0),
                  static_cast<DWORD>(WAIT_TIMEOUT));
        PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
        // Queued input answers with WAIT_OBJECT_0 plus the handle count, which is 1 here.
        EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &process, 1000, QS_ALLINPUT, 0), WAIT_OBJECT_0 + 1)
            << "queued input answers the count";
        MSG msg;
        // The wait does not remove the message, so a peek still finds it.
        EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
        wt::endFakeProcess(pid, 0);
        // Once the process has ended, its handle at index 0 answers.
        EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &process, 1000, QS_ALLINPUT, 0), WAIT_OBJECT_0);

        std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS, process);
        // The queue takes one slot, so only MAXIMUM_WAIT_OBJECTS minus 1 handles fit; one more
        // than that fails.
        EXPECT_EQ(MsgWaitForMultipleObjectsEx(MAXIMUM_WAIT_OBJECTS, many.data(), 0, QS_ALLINPUT, 0),
                  WAIT_FAILED)
            << "one slot is the queue's";
        EXPECT_EQ(
            MsgWaitForMultipleObjectsEx(MAXIMUM_WAIT_OBJECTS - 1, many.data(), 0, QS_ALLINPUT, 0),
            WAIT_OBJECT_0);
        CloseHandle(process);
        HANDLE closed = process;
        // A closed handle makes the wait fail.
        EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &closed, 0, QS_ALLINPUT, 0), WAIT_FAILED);
    }).join();
}

TEST(Win32Messages, MessageFiltersAreRecordedAndAllowed) {
    HWND w =
        CreateWindowExW(0, L"STATIC", L"f", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // Filter changes are recorded, and the calls return TRUE.
    EXPECT_TRUE(ChangeWindowMessageFilterEx(w, WM_COPYDATA, MSGFLT_ALLOW, nullptr));
    EXPECT_TRUE(ChangeWindowMessageFilter(0x8201, MSGFLT_ADD));
    auto calls = wt::messageFilterCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].window, w);
    EXPECT_EQ(calls[0].message, static_cast<UINT>(WM_COPYDATA));
    // The form with no window records a null window.
    EXPECT_EQ(calls[1].window, nullptr);
    DestroyWindow(w);
}

}  // namespace
