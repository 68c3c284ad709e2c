// The connection and the protocol object against back-end services played by the test:
// what the client is asked, sending, the log lines, and the dispatch of what arrives.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QSignalSpy>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kzbase/testing.h"
#include "roomweb/friend/protocol/qes_game_role.pb.h"
#include "roomweb/friend/protocol/qes_user_heartbeat.pb.h"
#include "roomweb/friend/service/connection.h"
#include "roomweb/friend/service/protocolbase.h"
#include "roomweb/friend/tests/friendfixture.h"
#include "tests/support/qtprint.h"

namespace ct = client::testing;

namespace {

using friendtest::hex;
using qes::game::role::QesGameRoleMsg;
using qes::user::heartbeat::QesUserHeartbeatMsg;
using service::ProtocolBase;

// App ids of the two played services; backEnds.connection() and backEnds.sent() look connections
// up by these, and they appear in the log lines.
constexpr int kRoleApp = 15444;
constexpr int kHeartbeatApp = 15555;

// A receiver noting what reached it: "onRole 4315", "onNotice 4316", "onBeat 4445".
class Probe : public QObject {
    Q_OBJECT
public:
    // Every probe appends to the same vector, so entries from several probes keep their true
    // order; the name prefix tells them apart.
    explicit Probe(std::vector<std::string>* seen, std::string name = "probe")
        : m_seen(seen), m_name(std::move(name)) {}
    // Lets a test act in the middle of a dispatch walk: add handlers, delete receivers or the
    // protocol object, or throw.
    std::function<void()> then;  // run after noting

public slots:
    // Handlers are looked up by name among slots taking an envelope pointer and a ProtocolBase
    // pointer, so these three can be registered.
    void onRole(QesGameRoleMsg* msg, service::ProtocolBase* sender) {
        note("onRole", msg->uri(), sender);
    }
    void onNotice(QesGameRoleMsg* msg, service::ProtocolBase* sender) {
        note("onNotice", msg->uri(), sender);
    }
    void onBeat(QesUserHeartbeatMsg* msg, service::ProtocolBase* sender) {
        note("onBeat", msg->uri(), sender);
    }
    // Takes a single QString, so registering it by name fails with "can not find", as the
    // registration table expects.
    void onText(QString) {}
    // Two overloads under one name; the overload test expects the later one, taking
    // QesGameRoleMsg, to be chosen.
    void onOverload(QesUserHeartbeatMsg* msg, service::ProtocolBase* sender) {
        note("onOverload(beat)", msg->uri(), sender);
    }
    void onOverload(QesGameRoleMsg* msg, service::ProtocolBase* sender) {
        note("onOverload(role)", msg->uri(), sender);
    }

private:
    // The entry is recorded before then runs, so a handler that throws or deletes the service
    // still leaves its own entry; a null sender is marked in the text.
    void note(const char* slot, uint32_t uri, service::ProtocolBase* sender) {
        m_seen->push_back(m_name + "." + slot + " " + std::to_string(uri) +
                          (sender ? "" : " without sender"));
        if (then)
            then();
    }
    std::vector<std::string>* m_seen;
    std::string m_name;
};

// Builds a whole frame for a role arrival: uri 4316 fills the update notice, any other uri the
// get-my-role response, both with version 1.
std::string roleFrame(uint32_t uri, int role = qes::common::kGuest) {
    QesGameRoleMsg msg;
    msg.set_version(1);
    msg.set_uri(uri);
    if (uri == 4316)
        msg.mutable_game_role_update_notice()->set_role(static_cast<qes::common::Roler>(role));
    else
        msg.mutable_get_my_game_role_resp()->set_role(static_cast<qes::common::Roler>(role));
    return ProtocolBase::encodeFrame(uri, msg);
}

class ProtocolTest : public FriendTest {
protected:
    // The display name prefixes this service's send and receive log lines, and the prototype
    // envelope is what arrivals are parsed into.
    std::unique_ptr<ProtocolBase> roleService() {
        return std::make_unique<ProtocolBase>(kRoleApp, "角色服务器",
                                              &QesGameRoleMsg::default_instance());
    }

    // Shared by every Probe in a test, in the order the slots ran.
    std::vector<std::string> seen;
};

TEST_F(ProtocolTest, ConnectionAsksTheClientInOrderAndReportsReadyFromTheEventLoop) {
    auto service = roleService();
    comptr<ct::ServiceConnection> connection = backEnds.connection(kRoleApp);
    ASSERT_TRUE(connection);
    // The connection is asked in a fixed order: set the id, open, then query readiness; one data
    // receiver stays registered while the service lives.
    EXPECT_EQ(connection->calls.calls(), QStringList({"setId(15444)", "open(1)", "isReady"}));
    EXPECT_EQ(connection->dataReceivers(), 1u);
    const std::vector<std::string> lines = {
        "m_serviceId=15444", "create ILumoServiceConnectionEx appid=15444 ",
        "ILumoServiceConnectionEx hasReady=15444",
        "*****************createService appid=15444 角色服务器"};
    EXPECT_EQ(log.texts(), lines);

    QSignalSpy ready(service->connection(), &service::Connection::sigServiceReady);
    // The ready signal is queued, so nothing arrives until the event loop runs.
    EXPECT_EQ(ready.count(), 0) << "queued";
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.count(), 1);
    EXPECT_TRUE(log.contains("ILumoServiceConnectionEx 15444 onServiceReady!"));

    // Destroying the service closes the opened handle and unregisters its data receiver.
    service.reset();
    EXPECT_EQ(connection->calls.calls().back(), "close(1)");
    EXPECT_EQ(connection->dataReceivers(), 0u);
    EXPECT_EQ(log.texts().back(), "close ILumoServiceConnectionEx appid=15444 ");
}

TEST_F(ProtocolTest, ReadyNoticeOfTheClientReachesTheSignal) {
    // With the client not ready, no hasReady line is written; deliverReady then raises the signal
    // without any event loop pass.
    backEnds.ready = false;
    auto service = roleService();
    QSignalSpy ready(service->connection(), &service::Connection::sigServiceReady);
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.count(), 0);
    EXPECT_FALSE(log.contains("hasReady"));
    EXPECT_TRUE(backEnds.deliverReady(kRoleApp));
    EXPECT_EQ(ready.count(), 1);
}

TEST_F(ProtocolTest, EachServiceHasAConnectionOfItsOwn) {
    auto role = roleService();
    ProtocolBase beat(kHeartbeatApp, "用户心跳服务器", &QesUserHeartbeatMsg::default_instance());
    ASSERT_EQ(backEnds.connections().size(), 2u);
    // Each ProtocolBase opens its own connection with its own id; two services give two
    // connections.
    EXPECT_EQ(backEnds.connection(kRoleApp)->serviceId, 15444u);
    EXPECT_EQ(backEnds.connection(kHeartbeatApp)->serviceId, 15555u);
}

TEST_F(ProtocolTest, WithoutAHandleNothingIsSentOrClosed) {
    // An open answer of 0 leaves no handle: send writes one error line and sends nothing, and
    // destruction closes nothing it did not open.
    backEnds.openAnswer = 0;
    auto service = roleService();
    auto request = ProtocolBase::newRequest<QesGameRoleMsg>(4314);
    service->send(std::move(request));
    EXPECT_TRUE(backEnds.sent(kRoleApp).empty());
    const auto lines = log.find("disconnect to lumo.");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].textUtf8(), "BaseService::Send disconnect to lumo.");
    EXPECT_EQ(lines[0].tag, "MakeFriendError");
    comptr<ct::ServiceConnection> connection = backEnds.connection(kRoleApp);
    service.reset();
    for (const QString& call : connection->calls.calls())
        EXPECT_FALSE(call.startsWith("close")) << "only a handle it opened";
}

TEST_F(ProtocolTest, MissingServiceConnectionThrowsAndLogs) {
    // Without the connection service the constructor throws after writing one error line.
    ct::removeService("com.lumo.serviceconnection");
    try {
        roleService();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid service or interface!");
    }
    const auto lines = log.find("Invalid service or interface!");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].tag, "MakeFriendError");
}

TEST_F(ProtocolTest, SendFramesTheEnvelopeAndLogsItWhenAsked) {
    // subSid 0 ends up as "subchannel: 0" in the logged request.
    client.channel->subSid = 0;
    ProtocolBase beat(kHeartbeatApp, "用户心跳服务器", &QesUserHeartbeatMsg::default_instance());
    auto quiet = ProtocolBase::newRequest<QesUserHeartbeatMsg>(4444);
    quiet->mutable_user_heartbeat_req()->set_role(qes::common::kUser);
    // The sent bytes equal encodeFrame of the request as newRequest built it; send adds nothing to
    // the envelope.
    const std::string expected = ProtocolBase::encodeFrame(4444, *quiet);
    beat.send(std::move(quiet));
    // Sending is logged only once GConfig.LogSend is set; the frame is sent either way.
    EXPECT_FALSE(log.contains("send = "));

    mf::GConfig.LogSend = 1;
    auto logged = ProtocolBase::newRequest<QesUserHeartbeatMsg>(4444);
    logged->mutable_user_heartbeat_req()->set_role(qes::common::kUser);
    beat.send(std::move(logged));
    EXPECT_EQ(backEnds.sent(kHeartbeatApp), std::vector<std::string>({expected, expected}));
    const auto lines = log.find("send = ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].textUtf8(),
              "用户心跳服务器 15555： send = {uri: 4444, data: {version: 1 uri: 4444 "
              "subchannel: 0 from { platform: kPlatformPC channel: \"1000\" version: 80001 } "
              "user_heartbeat_req { role: kUser }}");
    EXPECT_EQ(lines[0].function, "service::ProtocolBase::logSend");
}

TEST_F(ProtocolTest, ReceivedLinesAreOneLineWithAFullWidthColonAndOneBrace) {
    auto service = roleService();
    kzbase::testing::clearLog();
    // Receive logging is off until GConfig.LogRecv is set.
    service->logRecv(4315, "a\nb");
    EXPECT_TRUE(log.texts().empty()) << "off unless asked";
    mf::GConfig.LogRecv = 1;
    service->logRecv(4315, "a\nb\n");
    // Each newline in the text becomes two spaces, keeping the log line single, and only one
    // closing brace follows the data.
    EXPECT_EQ(log.texts().back(), "角色服务器 15444： rev = {uri: 4315, data: {a  b  }");
    EXPECT_EQ(log.lines().back().function, "service::ProtocolBase::logRecv");
}

TEST_F(ProtocolTest, ArrivalsAreParsedLoggedAndDispatchedInRegistrationOrder) {
    auto service = roleService();
    Probe first(&seen, "first"), second(&seen, "second");
    service->addHandler(4315, &first, "onRole");
    service->addHandler(4315, &second, "onRole");
    service->addHandler(4316, &first, "onNotice");
    mf::GConfig.LogRecv = 1;
    // Handlers of one uri run in registration order; a uri without handlers, 4313, is still logged
    // but reaches no one.
    backEnds.deliver(kRoleApp, roleFrame(4315));
    backEnds.deliver(kRoleApp, roleFrame(4316));
    backEnds.deliver(kRoleApp, roleFrame(4313));  // no handlers
    EXPECT_EQ(seen, std::vector<std::string>(
                        {"first.onRole 4315", "second.onRole 4315", "first.onNotice 4316"}));
    EXPECT_EQ(log.find("rev = ").size(), 3u);
    EXPECT_TRUE(
        log.contains("角色服务器 15444： rev = {uri: 4316, data: {version: 1 uri: 4316 "
                     "game_role_update_notice { role: kGuest }}"));
}

// clang-format off
struct Registration { const char* slot; int records; const char* line; };
// Per row: the slot name passed, the number of handlers expected for 4315, and the only log line
// expected, or none.
const Registration kRegistrations[] = {
    {"onRole",     1, nullptr},
    {"nothing",    0, "Event handler fail: can not find Probe::nothing"},
    {"onText",     0, "Event handler fail: can not find Probe::onText"},
    {"onOverload", 1, nullptr},
};
// clang-format on

TEST_F(ProtocolTest, HandlersAreFoundByNameAmongSlotsTakingTwoPointers) {
    for (const Registration& row : kRegistrations) {
        SCOPED_TRACE(row.slot);
        // Cleared again after roleService() so the connection's own lines do not count against the
        // row.
        kzbase::testing::clearLog();
        auto service = roleService();
        kzbase::testing::clearLog();
        Probe probe(&seen);
        service->addHandler(4315, &probe, row.slot);
        EXPECT_EQ(service->handlerCount(4315), size_t(row.records));
        if (row.line)
            EXPECT_EQ(log.texts(), std::vector<std::string>({row.line}));
        else
            EXPECT_TRUE(log.texts().empty());
    }
}

TEST_F(ProtocolTest, OfOverloadsTheLastDeclaredIsTaken) {
    ProtocolBase beat(kHeartbeatApp, "用户心跳服务器", &QesUserHeartbeatMsg::default_instance());
    auto role = roleService();
    Probe probe(&seen);
    // "onOverload" resolves to the role overload for both services; the heartbeat arrival cannot
    // be passed to it, so it is logged instead of dispatched.
    beat.addHandler(4445, &probe, "onOverload");
    role->addHandler(4315, &probe, "onOverload");
    QesUserHeartbeatMsg resp;
    resp.set_version(1);
    resp.set_uri(4445);
    backEnds.deliver(kHeartbeatApp, ProtocolBase::encodeFrame(4445, resp));
    backEnds.deliver(kRoleApp, roleFrame(4315));
    // The heartbeat service's envelope does not fit the slot taken; it is not passed.
    EXPECT_EQ(seen, std::vector<std::string>({"probe.onOverload(role) 4315"}));
    EXPECT_TRUE(log.contains("does not take QesUserHeartbeatMsg"));
}

TEST_F(ProtocolTest, SameReceiverAndSlotTwiceIsKeptOnce) {
    auto service = roleService();
    Probe probe(&seen);
    service->addHandler(4315, &probe, "onRole");
    // A different pointer with the same text still counts as a duplicate: the name is compared by
    // content, so one handler stays and one delivery is seen.
    service->addHandler(4315, &probe, std::string("onRole").c_str());
    EXPECT_EQ(service->handlerCount(4315), 1u);
    EXPECT_TRUE(log.contains("Event handler has existed Probe::onRole"));
    backEnds.deliver(kRoleApp, roleFrame(4315));
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ProtocolTest, GoneReceiversAreSkippedAndDroppedAfterTheWalk) {
    auto service = roleService();
    auto gone = std::make_unique<Probe>(&seen, "gone");
    Probe stays(&seen, "stays");
    service->addHandler(4315, gone.get(), "onRole");
    service->addHandler(4315, &stays, "onRole");
    gone.reset();
    // A destroyed receiver stays counted until an arrival walks the handlers; the walk skips it
    // and drops it afterwards.
    EXPECT_EQ(service->handlerCount(4315), 2u);
    backEnds.deliver(kRoleApp, roleFrame(4315));
    EXPECT_EQ(seen, std::vector<std::string>({"stays.onRole 4315"}));
    EXPECT_EQ(service->handlerCount(4315), 1u);
}

TEST_F(ProtocolTest, AHandlerMayChangeTheHandlersWhileTheyAreWalked) {
    auto service = roleService();
    Probe adds(&seen, "adds");
    auto deleted = std::make_unique<Probe>(&seen, "deleted");
    Probe added(&seen, "added");
    adds.then = [&] {
        service->addHandler(4315, &added, "onRole");
        deleted.reset();
    };
    service->addHandler(4315, &adds, "onRole");
    service->addHandler(4315, deleted.get(), "onRole");
    backEnds.deliver(kRoleApp, roleFrame(4315));
    // A handler added during a walk is not called in that walk, and one deleted during it is
    // skipped; afterwards the count is 2.
    EXPECT_EQ(seen, std::vector<std::string>({"adds.onRole 4315"}));
    EXPECT_EQ(service->handlerCount(4315), 2u) << "adds and added";
    adds.then = nullptr;
    seen.clear();
    backEnds.deliver(kRoleApp, roleFrame(4315));
    EXPECT_EQ(seen, std::vector<std::string>({"adds.onRole 4315", "added.onRole 4315"}));
}

TEST_F(ProtocolTest, AHandlerMayDeleteTheProtocolObject) {
    auto service = roleService();
    Probe deletes(&seen, "deletes"), after(&seen, "after");
    // Deleting the protocol object inside a handler ends the walk: "after" is never called.
    deletes.then = [&] { service.reset(); };
    service->addHandler(4315, &deletes, "onRole");
    service->addHandler(4315, &after, "onRole");
    backEnds.deliver(kRoleApp, roleFrame(4315));
    EXPECT_EQ(seen, std::vector<std::string>({"deletes.onRole 4315"}));
    EXPECT_FALSE(service);
}

TEST_F(ProtocolTest, ThrowingHandlerEndsTheWalkWithALogLine) {
    auto service = roleService();
    Probe throws(&seen, "throws"), after(&seen, "after");
    throws.then = [] { throw std::runtime_error("handler failed"); };
    service->addHandler(4315, &throws, "onRole");
    service->addHandler(4315, &after, "onRole");
    // A throwing handler ends the walk and writes "protocol parse exception."; deliver still
    // reports true.
    EXPECT_TRUE(backEnds.deliver(kRoleApp, roleFrame(4315)));
    EXPECT_EQ(seen, std::vector<std::string>({"throws.onRole 4315"}));
    EXPECT_TRUE(log.contains("protocol parse exception."));
}

// clang-format off
struct BadFrame { const char* name; std::string bytes; const char* line; };
// clang-format on

std::vector<BadFrame> badFrames() {
    QesGameRoleMsg noVersion;
    noVersion.set_uri(4315);
    noVersion.mutable_get_my_game_role_resp()->set_role(qes::common::kGuest);
    QesUserHeartbeatMsg otherEnvelope;
    otherEnvelope.set_version(1);
    otherEnvelope.set_uri(4315);
    otherEnvelope.mutable_user_heartbeat_resp()->set_heartbeat_interval(5);
    const std::string frame = roleFrame(4315);
    // clang-format off
    return {
        {"empty",             std::string(),                                       "frame of 0 bytes dropped"},
        {"eleven bytes",      frame.substr(0, 11),                                 "frame of 11 bytes dropped"},
        {"header only",       frame.substr(0, 12),                                 "protocol parse fail."},
        {"body cut",          frame.substr(0, frame.size() - 1),                   "protocol parse fail."},
        {"no version",        ProtocolBase::packFrame(4315, noVersion.SerializePartialAsString()), "protocol parse fail."},
        {"not protobuf",      ProtocolBase::packFrame(4315, std::string("\xff\xff\xff", 3)),       "protocol parse fail."},
        // Unknown fields are kept aside; the envelope parses without the fields it needs.
        {"other envelope",    ProtocolBase::packFrame(4315, otherEnvelope.SerializeAsString()),    nullptr},
    };
    // clang-format on
}

TEST_F(ProtocolTest, BadFramesAreDroppedWithALogLine) {
    auto service = roleService();
    Probe probe(&seen);
    service->addHandler(4315, &probe, "onRole");
    for (const BadFrame& row : badFrames()) {
        SCOPED_TRACE(row.name);
        seen.clear();
        kzbase::testing::clearLog();
        // Every bad frame is accepted by deliver; frames under 12 bytes are dropped for their
        // size, while longer ones fail at parsing.
        EXPECT_TRUE(backEnds.deliver(kRoleApp, row.bytes));
        if (row.line) {
            EXPECT_TRUE(seen.empty());
            EXPECT_TRUE(log.contains(row.line)) << (log.texts().empty() ? "" : log.texts()[0]);
        } else {
            EXPECT_EQ(seen.size(), 1u);
        }
    }
}

TEST_F(ProtocolTest, WithoutPrototypeFramesAreOnlyLogged) {
    // With no prototype nothing is parsed or dispatched; with LogRecv set only a "Binary rev" line
    // with the uri is written, after the empty name and a space.
    ProtocolBase service(1, "", nullptr);
    Probe probe(&seen);
    service.addHandler(4315, &probe, "onRole");
    backEnds.deliver(1, roleFrame(4315));
    EXPECT_FALSE(log.contains("Binary rev"));
    mf::GConfig.LogRecv = 1;
    backEnds.deliver(1, roleFrame(4315));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(log.texts().back(), " 1： Binary rev = {uri: 4315}");
}

TEST_F(ProtocolTest, EachArrivalIsTimedInThePerformanceLog) {
    auto service = roleService();
    // At level 1 each arrival leaves two performance records; the first is named after
    // on_dataArrived and has an empty extra string.
    kzbase::testing::setPerfLogLevel(1);
    backEnds.deliver(kRoleApp, roleFrame(4315));
    const auto records = kzbase::testing::perfRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(kzbase::testing::perfString(records[0].nameId),
              "service::ProtocolBase::on_dataArrived");
    EXPECT_EQ(kzbase::testing::perfString(records[0].extraId), "");
}

}  // namespace

#include "protocol_tests.moc"
