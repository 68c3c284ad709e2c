// The role heartbeat against the game role and heartbeat services played by the test.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <climits>
#include <string>
#include <vector>

#include "roomweb/friend/constant/serviceconfig.h"
#include "roomweb/friend/module/modulecommander.h"
#include "roomweb/friend/service/protocolbase.h"
#include "roomweb/friend/service/roleheartbeat.h"
#include "roomweb/friend/tests/friendfixture.h"
#include "tests/support/realclock.h"

namespace ct = client::testing;

namespace {

using qes::game::role::QesGameRoleMsg;
using qes::user::heartbeat::QesUserHeartbeatMsg;
using service::ProtocolBase;
using service::RoleHeartBeat;

// Modules are loaded for every test because init needs the services manager; the init-error test
// shows it failing once they are unloaded.
class RoleHeartBeatTest : public FriendTest {
protected:
    RoleHeartBeatTest()
        : roleApp(uint32_t(service::gameRoleServiceId())),
          beatApp(uint32_t(service::userHeartbeatServiceId())) {
        mf::ModulesManager::load();
    }
    ~RoleHeartBeatTest() override {
        // The heartbeat is destroyed before the modules are unloaded.
        heartbeat.reset();
        mf::ModulesManager::unLoad();
    }

    // The beat timer is found as a child object of the heartbeat.
    QTimer* timer() const { return heartbeat->findChild<QTimer*>(); }

    // What was sent to a service, as envelopes.
    template <typename Envelope>
    std::vector<Envelope> sentTo(uint32_t appId) const {
        std::vector<Envelope> out;
        for (const std::string& frame : backEnds.sent(appId)) {
            Envelope e;
            EXPECT_TRUE(e.ParseFromString(std::string(ProtocolBase::unpackFrame(frame).body)));
            out.push_back(e);
        }
        return out;
    }
    std::vector<QesGameRoleMsg> roleRequests() const { return sentTo<QesGameRoleMsg>(roleApp); }
    std::vector<QesUserHeartbeatMsg> heartbeats() const {
        return sentTo<QesUserHeartbeatMsg>(beatApp);
    }

    // Delivers a role answer: the get-my-role response carries the role and a result code, any
    // other uri the update notice with the role.
    void answerRole(uint32_t uri, int role, int code = 0) {
        QesGameRoleMsg msg;
        msg.set_version(1);
        msg.set_uri(uri);
        if (uri == qes::game::role::kGetMyGameRoleResp) {
            auto* resp = msg.mutable_get_my_game_role_resp();
            resp->set_role(static_cast<qes::common::Roler>(role));
            resp->mutable_response()->set_resp_code(code);
        } else {
            msg.mutable_game_role_update_notice()->set_role(static_cast<qes::common::Roler>(role));
        }
        ASSERT_TRUE(backEnds.deliver(roleApp, ProtocolBase::encodeFrame(uri, msg)));
    }
    // A null pointer leaves heartbeat_interval unset; a value is cut to 32 bits, so 4294967295
    // still arrives whole.
    void answerInterval(const long long* interval) {
        QesUserHeartbeatMsg msg;
        msg.set_version(1);
        msg.set_uri(qes::user::heartbeat::kUserHeartBeatResp);
        auto* resp = msg.mutable_user_heartbeat_resp();
        if (interval)
            resp->set_heartbeat_interval(static_cast<uint32_t>(*interval));
        ASSERT_TRUE(backEnds.deliver(beatApp, ProtocolBase::encodeFrame(msg.uri(), msg)));
    }

    const uint32_t roleApp;
    const uint32_t beatApp;
    // Built fresh for each test and not initialised.
    std::unique_ptr<RoleHeartBeat> heartbeat = std::make_unique<RoleHeartBeat>();
};

TEST_F(RoleHeartBeatTest, IsTheIdlePageObjectUntilInit) {
    EXPECT_EQ(heartbeat->objectName(), "RoleHeartBeat");
    // Before init the role is 4, the timer is stopped and no connection exists; the class's own
    // methods appear in this exact order.
    EXPECT_EQ(heartbeat->getRole(), 4);
    EXPECT_FALSE(timer()->isActive());
    EXPECT_TRUE(backEnds.connections().empty());
    const QMetaObject* meta = heartbeat->metaObject();
    std::vector<std::string> members;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        members.push_back(meta->method(i).methodSignature().toStdString());
    EXPECT_EQ(members,
              std::vector<std::string>({"roleChanged(uint)",
                                        "onGetMyGameRoleResp(QesGameRoleMsg*,ProtocolBase*)",
                                        "onGameRoleUpdateNotice(QesGameRoleMsg*,ProtocolBase*)",
                                        "onUserHeartBeatResp(QesUserHeartbeatMsg*,ProtocolBase*)",
                                        "onBeatTimer()", "init()", "uninit()", "getRole()"}));
}

TEST_F(RoleHeartBeatTest, InitAsksForTheRoleOnceAndWaitsTheIntervalBeforeTheFirstBeat) {
    // init sends one get-my-role request on the fixture's subchannel and starts the timer at 10000
    // ms, without an immediate beat.
    heartbeat->init();
    const std::vector<QesGameRoleMsg> requests = roleRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].uri(), 4314u);
    EXPECT_TRUE(requests[0].has_get_my_game_role_req());
    EXPECT_EQ(requests[0].subchannel(), kSubSid);
    EXPECT_TRUE(heartbeats().empty());
    ASSERT_TRUE(timer()->isActive());
    EXPECT_EQ(timer()->interval(), 10000);
    EXPECT_TRUE(log.contains("角色: get_my_game_role_req curentRole=4"));

    // The timer's beat carries the role.
    heartbeat->onBeatTimer();
    ASSERT_EQ(heartbeats().size(), 1u);
    EXPECT_EQ(heartbeats()[0].uri(), 4444u);
    // Role 4 goes out as kUser, and the sex field is left unset.
    EXPECT_EQ(heartbeats()[0].user_heartbeat_req().role(), qes::common::kUser);
    EXPECT_FALSE(heartbeats()[0].user_heartbeat_req().has_sex());
    EXPECT_TRUE(log.contains("角色: user_heartbeat_req role=4 internal=10000"));
}

TEST_F(RoleHeartBeatTest, NewRoleIsSignalledAndBeatenAtOnceARepeatIsSilent) {
    heartbeat->init();
    QSignalSpy changed(heartbeat.get(), &RoleHeartBeat::roleChanged);
    // A new role is logged, signalled with its value and beaten at once; role 1 goes out as
    // kCompere.
    answerRole(qes::game::role::kGetMyGameRoleResp, 1, 0);
    EXPECT_TRUE(log.contains("角色: get_my_game_role_resp role=1 respCode=0"));
    EXPECT_TRUE(log.contains("角色: 更新 oldRole=4 =>  newRole=1"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toUInt(), 1u);
    EXPECT_EQ(heartbeat->getRole(), 1);
    ASSERT_EQ(heartbeats().size(), 1u);
    EXPECT_EQ(heartbeats()[0].user_heartbeat_req().role(), qes::common::kCompere);

    // The same role again only logs: no signal and no extra beat.
    answerRole(qes::game::role::kGameRoleUpdateNotice, 1);
    EXPECT_TRUE(log.contains("角色: game_role_update_notice  role=1"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(heartbeats().size(), 1u);

    answerRole(qes::game::role::kGameRoleUpdateNotice, 2);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(heartbeats().size(), 2u);
}

// By the real clock, the service hears the beats no closer together than the interval it
// set: after the beat of a new role the next comes a second later, not sooner.
TEST_F(RoleHeartBeatTest, BeatsComeNoSoonerThanTheIntervalApart) {
    heartbeat->init();
    const long long second = 1000;
    answerInterval(&second);
    const QElapsedTimer clock = realclock::startPastAHalfSecond();
    answerRole(qes::game::role::kGameRoleUpdateNotice, 2);
    ASSERT_EQ(heartbeats().size(), 1u);
    // After the immediate beat for role 2, the next beat waits out the 1000 ms interval set just
    // before; the wait allows up to 4000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heartbeats().size() == 2; }, 4000));
    EXPECT_GE(clock.elapsed(), 1000);
}

TEST_F(RoleHeartBeatTest, ResultCodeDoesNotGateTheRole) {
    heartbeat->init();
    // A nonzero result code still lets the role through: role 3 is taken with code -5.
    answerRole(qes::game::role::kGetMyGameRoleResp, 3, -5);
    EXPECT_TRUE(log.contains("角色: get_my_game_role_resp role=3 respCode=-5"));
    EXPECT_EQ(heartbeat->getRole(), 3);
}

TEST_F(RoleHeartBeatTest, AnswersWithoutTheirFieldChangeNothing) {
    heartbeat->init();
    QesGameRoleMsg empty;
    empty.set_version(1);
    empty.set_uri(4315);
    backEnds.deliver(roleApp, ProtocolBase::encodeFrame(4315, empty));
    empty.set_uri(4316);
    empty.mutable_game_role_update_notice();
    backEnds.deliver(roleApp, ProtocolBase::encodeFrame(4316, empty));
    // Answers lacking their field are logged with -1 and leave role 4 and the beat count
    // unchanged.
    EXPECT_TRUE(log.contains("角色: get_my_game_role_resp role=-1 respCode=-1"));
    EXPECT_TRUE(log.contains("角色: game_role_update_notice  role=-1"));
    EXPECT_EQ(heartbeat->getRole(), 4);
    EXPECT_TRUE(heartbeats().empty());
}

// clang-format off
struct IntervalCase { const char* name; bool present; long long value; int interval; const char* line; };
// Per row: whether the interval is sent and its value, the timer interval expected, and the single
// clamp line, if any. Values under 1000 are raised to 1000, for example 999; 4294967295 is held at
// 2147483647; an absent field keeps 10000.
const IntervalCase kIntervals[] = {
    {"thirty seconds",  true,  30000,      30000,   nullptr},
    {"same as now",     true,  10000,      10000,   nullptr},
    {"zero",            true,  0,          1000,    "heartbeat_interval=0 raised to 1000"},
    {"below a second",  true,  999,        1000,    "heartbeat_interval=999 raised to 1000"},
    {"one second",      true,  1000,       1000,    nullptr},
    {"int maximum",     true,  INT_MAX,    INT_MAX, nullptr},
    {"beyond int",      true,  4294967295, INT_MAX, "heartbeat_interval=4294967295 held at 2147483647"},
    {"absent",          false, -1,         10000,   nullptr},
};
// clang-format on

class Intervals : public RoleHeartBeatTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(Intervals, ServiceSetsTheIntervalWithinSoundBounds) {
    const IntervalCase& row = GetParam();
    heartbeat->init();
    answerInterval(row.present ? &row.value : nullptr);
    // The received value is logged as given, so the absent row logs -1.
    EXPECT_TRUE(log.contains("角色: user_heartbeat_resp internal=" + std::to_string(row.value)));
    EXPECT_TRUE(timer()->isActive());
    EXPECT_EQ(timer()->interval(), row.interval);
    if (row.line)
        EXPECT_EQ(log.find(row.line).size(), 1u);
    else
        EXPECT_FALSE(log.contains("heartbeat_interval="));
    // A later role change keeps the interval.
    answerRole(qes::game::role::kGameRoleUpdateNotice, 2);
    EXPECT_EQ(timer()->interval(), row.interval);
}

INSTANTIATE_TEST_SUITE_P(RoleHeartBeat, Intervals, ::testing::ValuesIn(kIntervals),
                         [](const ::testing::TestParamInfo<IntervalCase>& info) {
                             // Test names allow only letters, digits and underscores, so "thirty
                             // seconds" becomes "thirty_seconds".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST_F(RoleHeartBeatTest, UninitStopsTheBeatsAndInitTakesUpAgain) {
    heartbeat->init();
    // uninit stops the timer, and a later timeout sends no beat.
    heartbeat->uninit();
    EXPECT_FALSE(timer()->isActive());
    heartbeat->onBeatTimer();
    EXPECT_TRUE(heartbeats().empty()) << "no service any more";

    // A new init asks for the role again and logs that its handler already exists; the single beat
    // after the answer shows the handler is not doubled.
    heartbeat->init();
    EXPECT_EQ(roleRequests().size(), 2u);
    EXPECT_TRUE(
        log.contains("Event handler has existed service::RoleHeartBeat::onGetMyGameRoleResp"));
    answerRole(qes::game::role::kGetMyGameRoleResp, 2);
    EXPECT_EQ(heartbeats().size(), 1u) << "one handler, one beat";
}

TEST_F(RoleHeartBeatTest, SecondInitAsksAgainWithTheSameServices) {
    // A second init without uninit sends a second request over the same two connections and logs
    // no duplicate handler.
    heartbeat->init();
    heartbeat->init();
    EXPECT_EQ(roleRequests().size(), 2u);
    EXPECT_EQ(backEnds.connections().size(), 2u);
    EXPECT_FALSE(log.contains("Event handler has existed"));
}

// clang-format off
struct InitError { const char* name; void (*breakIt)(); const char* error; };
// Per row: a way to make init fail and the error text expected after the log prefix.
const InitError kInitErrors[] = {
    {"NoServicesManager",    [] { mf::ModulesManager::unLoad(); },                     "Referenced Module Is Invalid!"},
    {"NoServiceConnection",  [] { ct::removeService("com.lumo.serviceconnection"); },  "Invalid service or interface!"},
};
// clang-format on

class InitErrors : public RoleHeartBeatTest, public ::testing::WithParamInterface<InitError> {};

TEST_P(InitErrors, StopAtInitWithALogLine) {
    const InitError& row = GetParam();
    row.breakIt();
    // init catches the failure, writes one error line with the prefix and leaves the timer
    // stopped.
    EXPECT_NO_THROW(heartbeat->init());
    const auto lines = log.find("RoleHeartBeat::init failed: ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].textUtf8(), std::string("RoleHeartBeat::init failed: ") + row.error);
    EXPECT_EQ(lines[0].tag, "MakeFriendError");
    EXPECT_FALSE(timer()->isActive());
}

INSTANTIATE_TEST_SUITE_P(RoleHeartBeat, InitErrors, ::testing::ValuesIn(kInitErrors),
                         [](const ::testing::TestParamInfo<InitError>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RoleHeartBeatTest, ServicesGoingAwayLeaveTheTimerHarmless) {
    heartbeat->init();
    mf::ModulesManager::unLoad();
    // After the modules are unloaded, a timeout still logs the beat line but sends nothing.
    heartbeat->onBeatTimer();
    EXPECT_TRUE(heartbeats().empty());
    EXPECT_TRUE(log.contains("角色: user_heartbeat_req role=4"));
}

}  // namespace
