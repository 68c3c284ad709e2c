// The friend module's back-end services as the client plays them: the game role service
// answers a role request with a role, the heartbeat service a heartbeat with an interval;
// every frame they get is printed as bytes and, read with the schemas that roomweb
// registered when it loaded, as text. The page then walks the other children of "Friend":
// an upload the file server answers, a leave the page takes over, and a broadcaster (a
// program of its own) that the bridge announces the channel to until it answers. It links
// no code of roomweb.
#include "lumoclient_friend.h"

#include <windows.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "client/testing.h"
#include "gexfw/testing.h"
#include "win32/testing.h"

namespace {

// What a page hears from "RoleHeartBeat".
class RoleListener : public QObject {
    Q_OBJECT
public slots:
    void onRole(quint32 role) { std::printf("  roleChanged(%u)\n", role); }
};

// What a page hears from "Friend" and its leave proxy; it acknowledges a leave at once.
class FriendPage : public QObject {
    Q_OBJECT
public:
    explicit FriendPage(QObject* friendObject) : m_friend(friendObject) {}
public slots:
    void onUploaded(quint32 id, QString url) {
        std::printf("  imgUplaodDone(%u, \"%s\")\n", id, qPrintable(url));
    }
    void onWantToLeave() {
        std::printf("  sigChannelWantToLeave(): the page acknowledges and asks the user\n");
        QMetaObject::invokeMethod(m_friend, "leaveChannelEventAck", Q_RETURN_ARG(QVariant, m_ack),
                                  Q_ARG(QVariant, QVariant()));
    }

private:
    QObject* m_friend;
    QVariant m_ack;
};

constexpr quint32 kCasterFormat = 0x4341;

void pump(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The client's calls about the leave takeover since `from`.
void showTakeoverCalls(const client::testing::Client& client, int from) {
    const QStringList calls = client.channel->calls.calls();
    for (int i = from; i < calls.size(); ++i) {
        if (calls[i].contains(QLatin1String("Leave")))
            std::printf("  client: %s\n", qPrintable(calls[i]));
    }
}

void showUpload(QObject* friendObject) {
    std::printf("lumoclient: the page uploads a picture through Friend.uploadImage\n");
    QTemporaryDir folder;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = folder.filePath(QStringLiteral("shot.png"));
    picture.save(path);
    FriendPage page(friendObject);
    QObject::connect(friendObject, SIGNAL(imgUplaodDone(quint32, QString)), &page,
                     SLOT(onUploaded(quint32, QString)));
    const int index = gexfw::testing::httpCalls().size();
    quint32 id = 0;
    QMetaObject::invokeMethod(friendObject, "uploadImage", Q_RETURN_ARG(quint32, id),
                              Q_ARG(QString, path), Q_ARG(QString, QString()));
    const QList<gexfw::testing::HttpCall> calls = gexfw::testing::httpCalls();
    if (calls.size() <= index) {
        std::printf("  nothing was sent\n");
        return;
    }
    const QByteArray& body = calls[index].body;
    const int name = body.indexOf("filename=");
    std::printf("  request %u: %s, %d bytes, %s\n", id, qPrintable(calls[index].url),
                int(body.size()), body.mid(name, body.indexOf('\r', name) - name).constData());
    std::printf("  the file server answers with the stored picture's address\n");
    gexfw::testing::answerHttp(
        index, {true, {}, R"({"url":"https://fs.lumo.example/razaruzizid/shot"})", {}});
}

void showLeave(QObject* friendObject, QObject* proxy, const client::testing::Client& client) {
    std::printf(
        "lumoclient: the page takes over the leave (setHandleFlag(true)); the user leaves\n");
    FriendPage page(friendObject);
    QObject::connect(proxy, SIGNAL(sigChannelWantToLeave()), &page, SLOT(onWantToLeave()));
    const int from = client.channel->calls.calls().size();
    client.channel->leaving = [] { std::printf("  the client goes on with the leave\n"); };
    QMetaObject::invokeMethod(proxy, "setHandleFlag", Q_ARG(bool, true));
    client.channel->deliverLeaveTakeover({});
    std::printf("lumoclient: the user confirms: Friend.leaveChannelUserAck()\n");
    QVariant answer;
    QMetaObject::invokeMethod(friendObject, "leaveChannelUserAck", Q_RETURN_ARG(QVariant, answer),
                              Q_ARG(QVariant, QVariant()));
    showTakeoverCalls(client, from);
    client.channel->leaving = nullptr;
}

// A broadcaster of its own, whose window the channel's link "caster" talks to.
void showBroadcaster(QObject* lumo, QObject* bridge) {
    QObject* channel = lumo->findChild<QObject*>(QStringLiteral("Channel"));
    QObject* links = channel ? channel->property("ChannelIpcCopydata").value<QObject*>() : nullptr;
    if (!links)
        return;
    std::printf(
        "lumoclient: a broadcaster (a second program) and the page's link to it; the page "
        "starts a publication\n");
    win32::testing::PeerProcess caster;
    HWND casterWindow = caster.createWindow(L"LumoDemoCaster", L"demo broadcaster", nullptr);
    QMetaObject::invokeMethod(links, "createIpcWindow", Q_ARG(QString, "caster"),
                              Q_ARG(QString, "LumoDemoCasterLink"), Q_ARG(QString, "caster link"),
                              Q_ARG(QString, "LumoDemoCaster"), Q_ARG(QString, ""),
                              Q_ARG(quint32, kCasterFormat));
    QMetaObject::invokeMethod(bridge, "setClientName", Q_ARG(QString, "caster"));
    QMetaObject::invokeMethod(bridge, "setExpectCameraResolution", Q_ARG(int, 1280),
                              Q_ARG(int, 720));
    QMetaObject::invokeMethod(bridge, "publishVideo", Q_ARG(bool, true),
                              Q_ARG(QString, QString::fromUtf8("Lumo开播")));
    pump(2300);
    const auto show = [&] {
        for (const auto& m : caster.received(WM_COPYDATA))
            std::printf("  the broadcaster received %s\n", m.data.c_str());
        caster.clearReceived();
    };
    show();
    std::printf("  the broadcaster answers initChannelRsp\n");
    HWND link = FindWindowExW(HWND_MESSAGE, nullptr, L"LumoDemoCasterLink", nullptr);
    caster.sendCopyData(link, kCasterFormat, R"({"cmd":"initChannelRsp","result":0})",
                        casterWindow);
    pump(1300);
    show();
    std::printf("lumoclient: the page stops the publication\n");
    QMetaObject::invokeMethod(bridge, "publishVideo", Q_ARG(bool, false), Q_ARG(QString, ""));
    show();
}

// The children "Friend" publishes once joined, and what a page does with them.
void walkFriend(QObject* lumo, QObject* friendObject, const client::testing::Client& client) {
    std::printf("lumoclient: the page finds the children of \"Friend\"\n");
    for (const char* name : {"RoleHeartBeat", "LumoAnchorLogic", "LeaveChannelProxy"}) {
        QObject* child = friendObject->property(name).value<QObject*>();
        std::printf("  %-18s %s\n", name, child ? child->metaObject()->className() : "none");
    }
    showUpload(friendObject);
    if (QObject* proxy = friendObject->property("LeaveChannelProxy").value<QObject*>())
        showLeave(friendObject, proxy, client);
    if (QObject* bridge = friendObject->property("LumoAnchorLogic").value<QObject*>())
        showBroadcaster(lumo, bridge);
}

// The envelope type of a back-end service, by its app id (release and test ids).
const char* envelopeOf(uint32_t appId) {
    switch (appId) {
        case 15444:
        case 60123:
            return "qes.game.role.QesGameRoleMsg";
        case 15555:
        case 61221:
            return "qes.user.heartbeat.QesUserHeartbeatMsg";
        default:
            return nullptr;
    }
}

// A new message of `type`, made from the schemas that roomweb registered when it loaded.
std::unique_ptr<google::protobuf::Message> newMessage(const char* type) {
    const google::protobuf::Descriptor* descriptor =
        type ? google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(type)
             : nullptr;
    if (!descriptor)
        return nullptr;
    return std::unique_ptr<google::protobuf::Message>(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
}

// The frame of an envelope: whole length, uri << 8 | 99, 200, body length, body.
std::string frameOf(uint32_t uri, const google::protobuf::Message& envelope) {
    const std::string body = envelope.SerializeAsString();
    const uint32_t header[] = {uint32_t(12 + body.size()), uri << 8 | 99,
                               200u | uint32_t(body.size() & 0xFFFF) << 16};
    std::string frame(reinterpret_cast<const char*>(header), sizeof header);
    return frame + body;
}

// The service's answer to a request: a role for the role request, an interval for a
// heartbeat; none to anything else.
std::string answerTo(uint32_t appId, uint32_t uri) {
    const char* text = uri == 4314   ? "version: 1 uri: 4315 get_my_game_role_resp "
                                       "{ response { resp_code: 0 } role: kGuest }"
                       : uri == 4444 ? "version: 1 uri: 4445 user_heartbeat_resp "
                                       "{ response { resp_code: 0 } heartbeat_interval: 30000 }"
                                     : nullptr;
    std::unique_ptr<google::protobuf::Message> answer = newMessage(envelopeOf(appId));
    if (!text || !answer || !google::protobuf::TextFormat::ParseFromString(text, answer.get()))
        return {};
    return frameOf(uri + 1, *answer);
}

// Every frame a back-end service gets, as bytes and as the envelope's text; each request
// is answered a moment later, from the event loop, as the client would.
void onFrameSent(uint32_t appId, const std::string& frame) {
    std::string hex;
    for (unsigned char c : frame) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02x ", c);
        hex += byte;
    }
    std::printf("  service %u got %zu bytes: %s\n", appId, frame.size(), hex.c_str());
    if (frame.size() < 12)
        return;
    uint32_t word = 0;
    std::memcpy(&word, frame.data() + 4, 4);
    std::unique_ptr<google::protobuf::Message> envelope = newMessage(envelopeOf(appId));
    if (envelope && envelope->ParseFromString(frame.substr(12)))
        std::printf("    %s { %s }\n", envelope->GetDescriptor()->name().c_str(),
                    envelope->ShortDebugString().c_str());
    const std::string answer = answerTo(appId, word >> 8);
    if (!answer.empty()) {
        QTimer::singleShot(0, [appId, answer] {
            std::printf("  service %u answers\n", appId);
            client::testing::BackEnds::instance().deliver(appId, answer);
        });
    }
}

}  // namespace

// The game role and heartbeat services, played by the client for "RoleHeartBeat", the
// page object that "Friend" publishes; without it pages see nothing of them.
void playFriendServices(QObject* lumo, const client::testing::Client& client) {
    std::printf(
        "lumoclient: the client plays the game role service (a role for 4314) and the "
        "heartbeat service (an interval for 4444)\n");
    client::testing::BackEnds& backEnds = client::testing::installBackEnds();
    backEnds.setSendSink(onFrameSent);
    QObject* friendObject = lumo ? lumo->property("Friend").value<QObject*>() : nullptr;
    QObject* heartbeat =
        friendObject ? friendObject->property("RoleHeartBeat").value<QObject*>() : nullptr;
    if (!heartbeat) {
        std::printf("  \"Friend\" publishes no \"RoleHeartBeat\" yet: pages see nothing of it\n");
        return;
    }
    std::printf("lumoclient: the page calls RoleHeartBeat.init()\n");
    RoleListener page;
    QObject::connect(heartbeat, SIGNAL(roleChanged(quint32)), &page, SLOT(onRole(quint32)));
    QMetaObject::invokeMethod(heartbeat, "init");
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    int role = 0;
    QMetaObject::invokeMethod(heartbeat, "getRole", Q_RETURN_ARG(int, role));
    std::printf("  getRole() = %d\n", role);
    QMetaObject::invokeMethod(heartbeat, "uninit");
    walkFriend(lumo, friendObject, client);
}

#include "lumoclient_friend.moc"
