// "ChannelIpcCopydata": WM_COPYDATA links with other programs, played by peer processes.
#include <gtest/gtest.h>

#include <windows.h>

#include <QSignalSpy>
#include <string>

#include "roomweb/channel/lumochannelipccopydata.h"
#include "roomweb/channel/tests/channelfixture.h"
#include "tests/support/qtprint.h"
#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

// The dwData value these tests give their links; kFormat + 1 serves as a second, distinct format,
// so a text sent under the wrong one can be told apart.
constexpr quint32 kFormat = 0x5EED;

// The tests expect each link window to be found among message-only windows by its class name; a
// null result means no window of that class exists in the process.
HWND linkWindow(const wchar_t* cls) {
    return FindWindowExW(HWND_MESSAGE, nullptr, cls, nullptr);
}

// Adds a shortcut to the channel's copydata link object; the log, parent and channel() it works
// with come from ChannelTest.
class ChannelIpcCopydata : public ChannelTest {
protected:
    LumoChannelIpcCopydata* links() { return channel()->ipcCopydata(); }
};

// The second createIpcWindow reuses the client app "anchor" and is refused: no LinkC2 window
// appears, and the log shows one map entry after the first call and the "clientApp is exsit"
// message for the second.
TEST_F(ChannelIpcCopydata, ALinkMadeTwiceKeepsTheFirst) {
    links()->createIpcWindow("anchor", "LinkC1", "W1", "RemoteA", "", kFormat);
    links()->createIpcWindow("anchor", "LinkC2", "W2", "RemoteB", "", kFormat + 1);
    EXPECT_NE(linkWindow(L"LinkC1"), nullptr);
    EXPECT_EQ(linkWindow(L"LinkC2"), nullptr);
    // The log records every argument of the first call, with the format printed in decimal, and
    // the map size taken before the entry is added, hence 0.
    EXPECT_TRUE(
        log.contains("clientApp = anchor ,clientClassName = LinkC1 ,clientWindowName = W1 "
                     ",remoteClassName = RemoteA ,remoteWindowName =  ,copydataFormat = 24301, "
                     "m_ipcCopydataMap.size() = 0"));
    EXPECT_TRUE(log.contains("m_ipcCopydataMap.size() = 1"));
    EXPECT_TRUE(log.contains("clientApp is exsit"));

    // Texts still go to the first remote class, with the first format.
    wt::PeerProcess peer;
    // Both remote classes exist in the peer, so delivery to RemoteA alone shows that sending
    // follows the first link's remote class and format.
    HWND remoteA = peer.createWindow(L"RemoteA", L"A", nullptr);
    peer.createWindow(L"RemoteB", L"B", nullptr);
    links()->sendIpcMessage("anchor", QString::fromUtf8("你好"));
    const auto got = peer.received(WM_COPYDATA);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].window, remoteA);
    EXPECT_EQ(got[0].dwData, kFormat);
    // The text travels as its UTF-8 bytes, two three-byte sequences for the two characters.
    EXPECT_EQ(got[0].data, "\xE4\xBD\xA0\xE5\xA5\xBD");
}

// A text is accepted only when the sender window's class is the receiving link's own remote class
// and dwData is that link's format; cases are sent to the second link first, and each accepted
// text raises ipcCopydataMessage once, in arrival order.
TEST_F(ChannelIpcCopydata, TextsFromEveryLinkReachPagesAsTheyCame) {
    links()->createIpcWindow("one", "LinkOne", "", "PeerOne", "", kFormat);
    links()->createIpcWindow("two", "LinkTwo", "", "PeerTwo", "", kFormat + 1);
    QSignalSpy texts(links(), &LumoChannelIpcCopydata::ipcCopydataMessage);
    wt::PeerProcess peer;
    HWND peerOne = peer.createWindow(L"PeerOne", L"", nullptr);
    HWND peerTwo = peer.createWindow(L"PeerTwo", L"", nullptr);
    // Its class matches no link's remote class.
    HWND stranger = peer.createWindow(L"Stranger", L"", nullptr);
    struct Case {
        const char* name;
        HWND from;
        const wchar_t* to;
        ULONG_PTR format;
        const char* bytes;
        int emitted;
    };
    // clang-format off
    const Case cases[] = {
        {"SecondLink",          peerTwo,  L"LinkTwo", kFormat + 1, "\xE4\xBD\xA0\xE5\xA5\xBD", 1},
        {"FirstLink",           peerOne,  L"LinkOne", kFormat,     "{\"a\":1}",                1},
        {"WrongFormat",         peerOne,  L"LinkOne", kFormat + 1, "x",                        0},
        {"SenderOfAnotherClass", stranger, L"LinkOne", kFormat,    "x",                        0},
        {"OtherLinksPeer",      peerTwo,  L"LinkOne", kFormat,     "x",                        0},
        {"NoSenderWindow",      nullptr,  L"LinkOne", kFormat,     "x",                        0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the spy keeps each case's count to its own message.
        texts.clear();
        // c.from is the sending window the message names; nullptr names none.
        peer.sendCopyData(linkWindow(c.to), c.format, c.bytes, c.from);
        // OtherLinksPeer shows a sender known to one link is still refused by another.
        ASSERT_EQ(texts.count(), c.emitted);
        if (c.emitted) {
            EXPECT_EQ(texts.first().first().toString(), QString::fromUtf8(c.bytes));
        }
    }
}

// Sending for an app without a link only logs its name; once the link exists the same peer gets
// the text, yet no log line may hold the text's body.
TEST_F(ChannelIpcCopydata, SendsOnlyOverALink) {
    wt::PeerProcess peer;
    peer.createWindow(L"PeerApp", L"", nullptr);
    links()->sendIpcMessage("never", "x");
    EXPECT_TRUE(log.contains("sendIpcMessage clientApp no exsit clientApp = never"));
    EXPECT_TRUE(peer.received(WM_COPYDATA).empty());

    links()->createIpcWindow("app", "LinkApp", "", "PeerApp", "", kFormat);
    links()->sendIpcMessage("app", "ticket=secret");
    ASSERT_EQ(peer.received(WM_COPYDATA).size(), 1u);
    EXPECT_EQ(peer.received(WM_COPYDATA)[0].data, "ticket=secret");
    for (const std::string& text : log.texts())
        EXPECT_EQ(text.find("secret"), std::string::npos) << text;
}

// A class that some other window holds keeps the link from being made; once it is free,
// the same call makes it.
TEST_F(ChannelIpcCopydata, ALinkWithoutItsWindowIsNotKept) {
    // Registers LinkTaken in this process first, so the channel's own RegisterClassEx for that
    // class fails.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"LinkTaken";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    links()->createIpcWindow("app", "LinkTaken", "", "PeerApp", "", kFormat);
    EXPECT_TRUE(log.contains("fail to RegisterClassEx"));
    // The failed link is not stored: sending for "app" is logged as having no link.
    links()->sendIpcMessage("app", "x");
    EXPECT_TRUE(log.contains("sendIpcMessage clientApp no exsit clientApp = app"));

    // Once the class is free the same call succeeds, and the missing "clientApp is exsit" message
    // shows the failed attempt left no entry behind.
    ASSERT_TRUE(UnregisterClassW(L"LinkTaken", nullptr));
    links()->createIpcWindow("app", "LinkTaken", "", "PeerApp", "", kFormat);
    EXPECT_NE(linkWindow(L"LinkTaken"), nullptr);
    EXPECT_FALSE(log.contains("clientApp is exsit"));
}

TEST_F(ChannelIpcCopydata, WindowsGoWithTheChannel) {
    links()->createIpcWindow("one", "LinkGoneOne", "", "P", "", kFormat);
    links()->createIpcWindow("two", "LinkGoneTwo", "", "P", "", kFormat);
    HWND one = linkWindow(L"LinkGoneOne");
    HWND two = linkWindow(L"LinkGoneTwo");
    ASSERT_TRUE(IsWindow(one) && IsWindow(two));
    // Resetting the fixture's parent takes both link windows with it.
    parent.reset();
    EXPECT_FALSE(IsWindow(one));
    EXPECT_FALSE(IsWindow(two));
}

}  // namespace
