// IpcCopydata's window over any WM_COPYDATA another process sends, and its sending to the
// remote application's window. Input: a choice byte (bit 0: dwData of its own; bit 1: the
// sender's class is checked; bit 2: the message comes from a window of the remote class,
// bit 3: from one of another class, else from no window), the format, the message's dwData
// (when it is not the format), then the bytes.
// Promises: a text is taken only when dwData is the format and, where the sender's class
// is checked, the sending window has the remote class; it is the bytes decoded as UTF-8,
// where only malformed bytes become replacement characters; a text sent reaches the
// remote window as the same bytes in the format.
#include <windows.h>

#include <QObject>
#include <QStringList>
#include <memory>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "kzbase/testing.h"
#include "roomweb/core/ipccopydata.h"
#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

struct World {
    std::unique_ptr<IpcCopydata> receiver;
    std::unique_ptr<IpcCopydata> sender;
    QStringList texts;
    wt::PeerProcess other;
    HWND remote = nullptr;
    HWND peerOfClass = nullptr;  // a window of the receiver's remote class
    HWND stranger = nullptr;     // a window of another class

    World() {
        fuzz::ensureApplication();
        receiver = std::make_unique<IpcCopydata>(nullptr);
        receiver->setClientClassName(L"FuzzLinkReceiver");
        receiver->setClientWindowName(L"receiver");
        receiver->setRemoteClassName(L"FuzzPeerApp");
        receiver->createClientWindow();
        QObject::connect(receiver.get(), &IpcCopydata::signalAcceptMessage,
                         [this](const QString& text) { texts << text; });
        // The remote application's window is an ordinary one: FindWindow finds no
        // message-only window.
        remote = other.createWindow(L"FuzzRemoteApp", L"remote", nullptr);
        peerOfClass = other.createWindow(L"FuzzPeerApp", L"peer", nullptr);
        stranger = other.createWindow(L"FuzzStranger", L"stranger", nullptr);
        sender = std::make_unique<IpcCopydata>(nullptr);
        sender->setClientClassName(L"FuzzLinkSender");
        sender->setRemoteClassName(L"FuzzRemoteApp");
        sender->createClientWindow();
    }
};

World& world() {
    static World* w = new World;
    return *w;
}

void checkDecoded(const QString& text, const std::string& bytes) {
    FUZZ_CHECK(text == QString::fromUtf8(bytes.data(), int(bytes.size())),
               "not the bytes as UTF-8: " << fuzz::printable(bytes));
    FUZZ_CHECK(text.toUtf8() == QByteArray::fromStdString(bytes) ||
                   text.contains(QChar::ReplacementCharacter),
               "well-formed bytes changed: " << fuzz::printable(bytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    fuzz::Input in(data, size);
    const uint8_t choice = in.byte();
    const uint32_t format = in.u32();
    const ULONG_PTR dwData = choice & 1 ? ULONG_PTR(in.u64()) : format;
    const std::string bytes = in.rest();
    const bool checked = choice & 2;
    const HWND from = choice & 4 ? w.peerOfClass : choice & 8 ? w.stranger : nullptr;
    w.receiver->setCopydataFormat(format);
    w.receiver->setSenderClassChecked(checked);
    w.sender->setCopydataFormat(format);

    // From another process: the stand-in copies the bytes, as Windows does.
    w.texts.clear();
    LRESULT answered = -1;
    w.other.run([&] {
        COPYDATASTRUCT cds{dwData, static_cast<DWORD>(bytes.size()),
                           bytes.empty() ? nullptr : const_cast<char*>(bytes.data())};
        answered = SendMessageW(w.receiver->clientWindow(), WM_COPYDATA,
                                reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&cds));
    });
    (void)answered;
    const bool taken = dwData == format && (!checked || from == w.peerOfClass);
    FUZZ_CHECK(w.texts.size() == (taken ? 1 : 0), w.texts.size() << " texts for dwData " << dwData
                                                                 << ", format " << format
                                                                 << ", sender checked " << checked);
    if (!w.texts.isEmpty())
        checkDecoded(w.texts.front(), bytes);

    // To the remote application: the bytes as they are, in the format.
    w.other.clearReceived();
    FUZZ_CHECK(w.sender->sendMessageIpc(bytes), "the send failed");
    const auto got = w.other.received(WM_COPYDATA);
    FUZZ_CHECK(got.size() == 1 && got[0].window == w.remote && got[0].dwData == format &&
                   got[0].data == bytes &&
                   got[0].wParam == reinterpret_cast<WPARAM>(w.sender->clientWindow()),
               "the remote window got " << got.size() << " messages, not the bytes sent");

    kzbase::testing::clearLog();
    return 0;
}
