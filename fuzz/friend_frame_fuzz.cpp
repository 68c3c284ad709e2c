// The friend module's frames from back-end services, delivered through the client's
// service connection to a protocol object of each kind: the game role envelope, the
// heartbeat envelope, and none (an app id without a table entry). The role heartbeat's
// handlers are registered as in use, beside a probe on every uri.
// Input: a choice of the protocol object (1 byte), the receive log switch (1 byte), then
// the frame's bytes.
// Promises: nothing escapes the client's callback; a frame shorter than its header is
// dropped with a log line; a handler gets only an envelope of its object's type that
// parses from the frame's body with every required field, for the frame's uri, and
// nothing at all without a prototype; the heartbeat timer keeps running, at 1000 ms or
// more.
#include <QObject>
#include <QTimer>
#include <memory>
#include <string>

#include "client/testing.h"
#include "fuzz/support/fuzzing.h"
#include "kzbase/testing.h"
#include "roomweb/friend/module/friendconfig.h"
#include "roomweb/friend/module/modulecommander.h"
#include "roomweb/friend/protocol/qes_game_role.pb.h"
#include "roomweb/friend/protocol/qes_user_heartbeat.pb.h"
#include "roomweb/friend/service/protocolbase.h"
#include "roomweb/friend/service/roleheartbeat.h"

namespace ct = client::testing;

namespace {

using qes::game::role::QesGameRoleMsg;
using qes::user::heartbeat::QesUserHeartbeatMsg;
using service::ProtocolBase;

// Notes the last envelope a handler got.
class Probe : public QObject {
    Q_OBJECT
public:
    int calls = 0;
    std::string type;
    std::string serialised;
    bool initialised = false;

public slots:
    void onRole(QesGameRoleMsg* msg, service::ProtocolBase*) { note(*msg); }
    void onBeat(QesUserHeartbeatMsg* msg, service::ProtocolBase*) { note(*msg); }

private:
    void note(const google::protobuf::Message& msg) {
        ++calls;
        type = msg.GetDescriptor()->full_name();
        serialised = msg.SerializePartialAsString();
        initialised = msg.IsInitialized();
    }
};

struct Services {
    Services() {
        fuzz::ensureApplication();
        client = ct::ClientBuilder().channel(88001).subChannel(88002, 7).me(50001).install();
        ct::installBackEnds();
        mf::ModulesManager::load();
        heartbeat = std::make_unique<service::RoleHeartBeat>();
        heartbeat->init();
        role = std::make_unique<ProtocolBase>(70001, "role", &QesGameRoleMsg::default_instance());
        beat =
            std::make_unique<ProtocolBase>(70002, "beat", &QesUserHeartbeatMsg::default_instance());
        none = std::make_unique<ProtocolBase>(70003, "", nullptr);
        for (int uri = 4311; uri <= 4316; ++uri) {
            role->addHandler(uri, &probe, "onRole");
            none->addHandler(uri, &probe, "onRole");
        }
        for (int uri = 4444; uri <= 4445; ++uri)
            beat->addHandler(uri, &probe, "onBeat");
    }

    ct::Client client;
    Probe probe;
    std::unique_ptr<service::RoleHeartBeat> heartbeat;
    std::unique_ptr<ProtocolBase> role, beat, none;
};

Services& services() {
    static Services* s = new Services;  // for the life of the process
    return *s;
}

uint32_t uriOf(const std::string& frame) {
    return uint32_t(uint8_t(frame[5])) | uint32_t(uint8_t(frame[6])) << 8 |
           uint32_t(uint8_t(frame[7])) << 16;
}

// The envelope of `prototype` that the frame's body gives, or "" when it gives none.
std::string expected(const google::protobuf::Message& prototype, const std::string& body) {
    std::unique_ptr<google::protobuf::Message> msg(prototype.New());
    if (!msg->ParsePartialFromString(body) || !msg->IsInitialized())
        return std::string("\0none", 5);
    return msg->SerializePartialAsString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Services& s = services();
    fuzz::Input input(data, size);
    const uint8_t choice = input.byte() % 3;
    mf::GConfig.LogRecv = input.flag();
    const std::string frame = input.rest();

    const uint32_t appId = 70001 + choice;
    s.probe.calls = 0;
    kzbase::testing::clearLog();
    // What the role heartbeat sends is not looked at; it must not pile up over the runs.
    for (const comptr<ct::ServiceConnection>& c : ct::BackEnds::instance().connections()) {
        c->sentBytes.clear();
        c->calls.clear();
    }
    ct::BackEnds::instance().deliver(appId, frame);
    // The role heartbeat's own services get the same frame.
    ct::BackEnds::instance().deliver(choice == 1 ? 15555 : 15444, frame);

    if (frame.size() < ProtocolBase::kHeaderSize) {
        FUZZ_CHECK(s.probe.calls == 0, "short frame dispatched");
        FUZZ_CHECK(!kzbase::testing::logLines().empty(), "short frame dropped without a line");
        return 0;
    }
    const uint32_t uri = uriOf(frame);
    const std::string body = frame.substr(ProtocolBase::kHeaderSize);
    if (choice == 2) {
        FUZZ_CHECK(s.probe.calls == 0, "dispatched without a prototype");
    } else {
        const google::protobuf::Message& prototype =
            choice == 0
                ? static_cast<const google::protobuf::Message&>(QesGameRoleMsg::default_instance())
                : QesUserHeartbeatMsg::default_instance();
        const bool handled = choice == 0 ? uri >= 4311 && uri <= 4316 : uri == 4444 || uri == 4445;
        const std::string want = expected(prototype, body);
        const bool parses = want != std::string("\0none", 5);
        FUZZ_CHECK(s.probe.calls == (handled && parses ? 1 : 0),
                   "uri " << uri << " parses " << parses << " calls " << s.probe.calls);
        if (s.probe.calls) {
            FUZZ_CHECK(s.probe.type == prototype.GetDescriptor()->full_name(), s.probe.type);
            FUZZ_CHECK(s.probe.initialised, "a required field missing");
            FUZZ_CHECK(s.probe.serialised == want, "envelope differs from its body");
        }
    }
    const QTimer* timer = s.heartbeat->findChild<QTimer*>();
    FUZZ_CHECK(timer->isActive() && timer->interval() >= 1000, "interval " << timer->interval());
    return 0;
}

#include "friend_frame_fuzz.moc"
