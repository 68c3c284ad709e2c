// The text link against a remote application played by a peer process.
#include <gtest/gtest.h>

#include <windows.h>

#include <QObject>
#include <QStringList>
#include <memory>
#include <string>

#include "kzutility/testing.h"
#include "roomweb/core/ipccopydata.h"
#include "tests/support/logcapture.h"
#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

// This value is sent as dwData. Texts carrying any other value are ignored.
constexpr uint32_t kFormat = 0x5EED;

// Serves as the link's QObject parent and collects every text delivered to its slot.
class LinkOwner : public QObject {
    Q_OBJECT

public:
    QStringList texts;

public slots:
    void on_acceptMessage(const QString& msg) { texts << msg; }
};

// A link with a window of its own, named after the test.
std::unique_ptr<IpcCopydata> makeLink(LinkOwner& owner, const std::wstring& cls) {
    // The owner becomes the parent, which ties the link's lifetime to it.
    auto link = std::make_unique<IpcCopydata>(&owner);
    link->setClientClassName(cls);
    link->setClientWindowName(cls + L"-window");
    link->setRemoteClassName(L"RemoteApp");
    link->setCopydataFormat(kFormat);
    // The window is made last, after its class, name, remote class and format are set.
    link->createClientWindow();
    return link;
}

TEST(IpcCopydata, CreatesItsWindowAndReceivesTextsOfItsFormat) {
    LogCapture log;
    LinkOwner owner;
    auto link = makeLink(owner, L"LinkReceive");
    // With HWND_MESSAGE, FindWindowExW searches message-only windows, so the link's window is one
    // of those.
    HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"LinkReceive", L"LinkReceive-window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, link->clientWindow());
    // The link asks exactly once, for its own window, to let WM_COPYDATA through.
    auto requests = kzutility::testing::filterRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].window, window);
    EXPECT_EQ(requests[0].messages, std::vector<UINT>{WM_COPYDATA});
    auto created = log.find("createClientWindow, m_hwnd=0x");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].tag, "IpcCopydata");

    struct Case {
        const char* name;
        ULONG_PTR dwData;
        std::string bytes;
        QStringList expected;
    };
    // clang-format off
    const Case cases[] = {
        {"ChineseUtf8", kFormat, "\xE4\xBD\xA0\xE5\xA5\xBD", {QString::fromUtf8("你好")}},
        {"OtherFormatIgnored", kFormat + 1, "x", {}},
        {"Empty", kFormat, "", {QString()}},
        {"MalformedUtf8", kFormat, "a\xFF", {QStringLiteral("a\uFFFD")}},
        {"EmbeddedNul", kFormat, std::string("a\0b", 3), {QString::fromUtf8("a\0b", 3)}},
    };
    // clang-format on
    wt::PeerProcess peer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.texts.clear();
        // Bytes are decoded as UTF-8: malformed bytes become U+FFFD and an embedded NUL stays. An
        // empty payload gives a null QString, and another format delivers nothing.
        EXPECT_TRUE(peer.sendCopyData(window, c.dwData, c.bytes));
        EXPECT_EQ(owner.texts, c.expected);
    }
}

TEST(IpcCopydata, SenderClassCheckTakesOnlyTextsFromTheRemoteClass) {
    LinkOwner owner;
    auto link = makeLink(owner, L"LinkSender");
    wt::PeerProcess peer;
    HWND remote = peer.createWindow(L"RemoteApp", L"Remote", nullptr);
    HWND remoteOtherCase = peer.createWindow(L"remoteapp", L"Remote2", nullptr);
    HWND other = peer.createWindow(L"OtherApp", L"Other", nullptr);

    struct Case {
        const char* name;
        bool checked;
        HWND sender;
        bool taken;
    };
    // clang-format off
    const Case cases[] = {
        {"UncheckedTakesAnySender",    false, other,           true},
        {"UncheckedTakesNoSender",     false, nullptr,         true},
        {"RemoteClass",                true,  remote,          true},
        {"RemoteClassOtherCase",       true,  remoteOtherCase, true},
        {"OtherClass",                 true,  other,           false},
        {"NoSender",                   true,  nullptr,         false},
        {"SenderNotAWindow",           true,  reinterpret_cast<HWND>(0x7777), false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.texts.clear();
        // With the check off, any sender or none is taken. With it on, the sender must be a window
        // of class RemoteApp, compared ignoring case.
        link->setSenderClassChecked(c.checked);
        EXPECT_TRUE(peer.sendCopyData(link->clientWindow(), kFormat, "hi", c.sender));
        EXPECT_EQ(owner.texts, c.taken ? QStringList{"hi"} : QStringList());
    }
}

TEST(IpcCopydata, SendsToTheRemoteWindow) {
    LinkOwner owner;
    auto link = makeLink(owner, L"LinkSend");
    wt::PeerProcess remote;
    HWND first = remote.createWindow(L"RemoteApp", L"First", nullptr);
    HWND anchor = remote.createWindow(L"RemoteApp", L"Anchor", nullptr);

    struct Case {
        const char* name;
        std::wstring remoteName;
        HWND expected;
    };
    // clang-format off
    const Case cases[] = {
        {"ByClassAndName", L"Anchor", anchor},
        {"EmptyNameTakesFirstOfClass", L"", first},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        remote.clearReceived();
        // An empty name matches by class alone, which takes the first window of that class, here
        // the one created first.
        link->setRemoteWindowName(c.remoteName);
        const std::string text = "{\"cmd\":\"\xE4\xBD\xA0\"}";
        EXPECT_TRUE(link->sendMessageIpc(text));
        auto got = remote.received(WM_COPYDATA);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].window, c.expected);
        EXPECT_EQ(got[0].dwData, kFormat);
        EXPECT_EQ(got[0].data, text);
        // wParam carries the link's own window, so the remote knows where to answer.
        EXPECT_EQ(got[0].wParam, reinterpret_cast<WPARAM>(link->clientWindow()));
        // The text may carry a ticket: only its length is written.
        EXPECT_EQ(log.texts(), (std::vector<std::string>{"_sendMessageToLumoAnchor, msg length=" +
                                                             std::to_string(text.size()),
                                                         "WM_COPYDATA message sent"}));
    }
}

TEST(IpcCopydata, SendFailuresAreLogged) {
    LinkOwner owner;
    auto link = makeLink(owner, L"LinkFail");
    {
        LogCapture log;
        // With no window of the remote class, sending answers false and logs the class it looked
        // for.
        EXPECT_FALSE(link->sendMessageIpc("x"));
        EXPECT_TRUE(log.contains("fail to find window, class=RemoteApp"));
    }
    wt::PeerProcess remote;
    remote.createWindow(L"RemoteApp", L"Hung", nullptr);
    // A hung receiver makes the send wait at least 3000 ms, then fail with the error code logged.
    remote.hang();
    LogCapture log;
    const DWORD start = GetTickCount();
    EXPECT_FALSE(link->sendMessageIpc("x"));
    // The unsigned subtraction stays right even if the tick count wraps.
    EXPECT_GE(GetTickCount() - start, 3000u);
    EXPECT_TRUE(log.contains("fail to send message, code=1460"));
}

TEST(IpcCopydata, SecondLinkOfOneClassHasNoWindowAndLeavesTheFirstAlone) {
    LinkOwner owner;
    auto first = makeLink(owner, L"LinkShared");
    LogCapture log;
    auto second = makeLink(owner, L"LinkShared");
    // A second link of an existing class fails registration, logs the error and has no window.
    EXPECT_TRUE(log.contains("fail to RegisterClassEx, error=1410"));
    EXPECT_EQ(second->clientWindow(), nullptr);
    // Destroying the failed link must leave the first link's window working.
    second.reset();
    wt::PeerProcess peer;
    EXPECT_TRUE(peer.sendCopyData(first->clientWindow(), kFormat, "still here"));
    EXPECT_EQ(owner.texts, QStringList{"still here"});
}

TEST(IpcCopydata, DestructionEndsTheWindow) {
    LinkOwner owner;
    auto link = makeLink(owner, L"LinkGone");
    HWND window = link->clientWindow();
    link.reset();
    // The destructor ends the window, so later messages are not delivered.
    EXPECT_FALSE(IsWindow(window));
    wt::PeerProcess peer;
    EXPECT_FALSE(peer.sendCopyData(window, kFormat, "late"));
    EXPECT_TRUE(owner.texts.isEmpty());
    // The class went with it: a new link of that name works.
    link = makeLink(owner, L"LinkGone");
    EXPECT_NE(link->clientWindow(), nullptr);

    // Deleted with its parent, as children are.
    auto* parent = new LinkOwner;
    auto* child = new IpcCopydata(parent);
    child->setClientClassName(L"LinkChild");
    child->createClientWindow();
    window = child->clientWindow();
    // Deleting the QObject parent deletes the link, and with it the window.
    delete parent;
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace

#include "ipccopydata_tests.moc"
