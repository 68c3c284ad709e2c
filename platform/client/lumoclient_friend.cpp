// The friend module's back-end services as the client plays them: the game role service
// answers a role request with a role, the heartbeat service a heartbeat with an interval;
// every frame they get is printed as bytes and, read with the schemas that roomweb
// registered when it loaded, as text. It links no code of roomweb.
#include "lumoclient_friend.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <QVariant>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "client/testing.h"

namespace {

// What a page hears from "RoleHeartBeat".
class RoleListener : public QObject {
    Q_OBJECT
public slots:
    void onRole(quint32 role) { std::printf("  roleChanged(%u)\n", role); }
};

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
void playFriendServices(QObject* lumo) {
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
}

#include "lumoclient_friend.moc"
