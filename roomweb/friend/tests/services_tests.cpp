// The service table, the ids chosen at their first use, and the services manager.
#include <gtest/gtest.h>

#include <QPointer>
#include <stdexcept>

#include "roomweb/friend/constant/serviceconfig.h"
#include "roomweb/friend/module/friendconfig.h"
#include "roomweb/friend/module/moduleinstantiation.h"
#include "roomweb/friend/service/protocolbase.h"
#include "roomweb/friend/service/servicesmgr.h"
#include "roomweb/friend/tests/friendfixture.h"

namespace ct = client::testing;

namespace {

using friendtest::inFreshProcess;
using service::ProtocolBase;
using service::ServicesMgr;

using ServiceTableTest = FriendTest;

// The game role id follows the test switch as it is at the first use, and keeps that
// choice for the process.
TEST_F(ServiceTableTest, IdsAreChosenAtTheirFirstUseAndKept) {
    // The two blocks expect different ids from the same call, 15444 and then 60123, so each block
    // starts with no id chosen yet.
    inFreshProcess([] {
        EXPECT_EQ(service::gameRoleServiceId(), 15444);
        mf::config::setTestServer();
        // The test switch comes after the id was already fixed at 15444, so the game role id does
        // not change.
        EXPECT_EQ(service::gameRoleServiceId(), 15444);
        // The heartbeat id was first asked for after the switch, so it takes its test value.
        EXPECT_EQ(service::userHeartbeatServiceId(), 61221) << "first used after the switch";
        EXPECT_EQ(service::getConfig(15444).messageName, "qes.game.role.QesGameRoleMsg");
        EXPECT_EQ(service::getConfig(61221).name, "用户心跳服务器");
    });
    inFreshProcess([] {
        mf::config::setTestServer();
        // Here the switch comes before the first use, so the game role id is 60123 instead of
        // 15444.
        EXPECT_EQ(service::gameRoleServiceId(), 60123);
        EXPECT_EQ(service::rankServiceId(), 60339);
    });
}

// The first call both enters the table row and logs it once, from service::addConfig.
TEST_F(ServiceTableTest, FirstUseEntersTheServiceAndLogsIt) {
    inFreshProcess([this] {
        EXPECT_EQ(service::userHeartbeatServiceId(), 15555);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.texts()[0],
                  "add ServiceConfig:appId=15555, name=用户心跳服务器, "
                  "messageName=qes.user.heartbeat.QesUserHeartbeatMsg");
        EXPECT_EQ(log.lines()[0].function, "service::addConfig");
    });
}

TEST_F(ServiceTableTest, UnknownIdGetsAnEmptyEntryLoggedOnce) {
    inFreshProcess([this] {
        // An unknown id yields a stored entry with only appId set. The second lookup returns the
        // same object and does not log again.
        const ServiceConfig& first = service::getConfig(1);
        const ServiceConfig& second = service::getConfig(1);
        EXPECT_EQ(&first, &second);
        EXPECT_EQ(second.appId, 1);
        EXPECT_TRUE(second.name.empty());
        EXPECT_TRUE(second.messageName.empty());
        const auto lines = log.find("没有配置服务器");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].textUtf8(), "！！！没有配置服务器，返回默认配置 appid=1");
        EXPECT_EQ(lines[0].tag, "MakeFriendError");
    });
}

// A second addConfig for the same appId overwrites both the name and the message name of the
// entry.
TEST_F(ServiceTableTest, AddConfigReplacesAnEntry) {
    service::addConfig(77001, "a", "qes.a");
    service::addConfig(77001, "b", "qes.b");
    EXPECT_EQ(service::getConfig(77001).name, "b");
    EXPECT_EQ(service::getConfig(77001).messageName, "qes.b");
}

// Every test of this fixture runs between ModulesManager::load and unLoad. manager() reaches the
// one ServicesMgr that the module instantiation holds.
class ServicesMgrTest : public FriendTest {
protected:
    ServicesMgrTest() { mf::ModulesManager::load(); }
    ~ServicesMgrTest() override { mf::ModulesManager::unLoad(); }

    static ServicesMgr& manager() {
        return lib::ModuleInstantiation<ServicesMgr, mf::ModuleCommander>::module();
    }
};

// addService is idempotent per appId. Both calls yield one object and open one back-end
// connection. The prototype is found from the table entry's messageName.
TEST_F(ServicesMgrTest, OneProtocolObjectPerAppIdWithTheEnvelopeOfTheTable) {
    const int role = service::gameRoleServiceId();
    ProtocolBase* first = manager().addService(role);
    ProtocolBase* second = manager().addService(role);
    EXPECT_EQ(first, second);
    EXPECT_EQ(backEnds.connections().size(), 1u);
    EXPECT_EQ(first->appId(), role);
    EXPECT_EQ(first->serviceName(), "角色服务器");
    ASSERT_TRUE(first->prototype());
    EXPECT_EQ(first->prototype()->GetDescriptor()->full_name(), "qes.game.role.QesGameRoleMsg");
    // A different appId gets its own object.
    EXPECT_NE(manager().addService(service::userHeartbeatServiceId()), first);
}

// An appId with no entry produces two error lines: one from getConfig's miss and one from
// addService itself.
TEST_F(ServicesMgrTest, AppIdWithoutEntryGetsAnObjectWithoutNameOrPrototype) {
    inFreshProcess([this] {
        ProtocolBase* service = manager().addService(1);
        EXPECT_TRUE(service->serviceName().empty());
        EXPECT_FALSE(service->prototype());
        EXPECT_EQ(log.find("没有配置服务器").size(), 1u);
        const auto lines = log.find("未找到该服务器配置");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].textUtf8(), "Error： ！！！未找到该服务器配置 appId=1");
        EXPECT_EQ(lines[0].tag, "MakeFriendError");
        EXPECT_EQ(lines[0].function, "service::ServicesMgr::addService");

        // The entry filled in later names the object the next time.
        service::addConfig(1, "late", "qes.user.heartbeat.QesUserHeartbeatMsg");
        // The same object comes back for the appId, and it now takes its name and prototype from
        // the entry added since.
        EXPECT_EQ(manager().addService(1), service);
        EXPECT_EQ(service->serviceName(), "late");
        ASSERT_TRUE(service->prototype());
        EXPECT_EQ(service->prototype()->GetDescriptor()->name(), "QesUserHeartbeatMsg");
    });
}

// The rank service has a table entry, but its messageName is not in the generated pool. The object
// gets a name but no prototype, and the error is logged under a different tag.
TEST_F(ServicesMgrTest, RankServiceHasNoSchema) {
    const int rank = service::rankServiceId();
    ProtocolBase* service = manager().addService(rank);
    EXPECT_FALSE(service->prototype());
    EXPECT_EQ(service->serviceName(), "排行榜服务器");
    const auto lines = log.find("无法找到协议解析器");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].textUtf8(), "Error： ！！！无法找到协议解析器 appId=" +
                                       std::to_string(rank) + " messageName=qes.rank.QesRankMsg");
    EXPECT_EQ(lines[0].tag, "RazaRuzizid");
}

// When the service connection is missing, the exception passes out of addService and no object is
// kept. After the back ends are reinstalled, the object is made fresh and exactly one connection
// exists.
TEST_F(ServicesMgrTest, MissingServiceConnectionPassesOutAndKeepsNothing) {
    const int role = service::gameRoleServiceId();
    ct::removeService("com.lumo.serviceconnection");
    EXPECT_THROW(manager().addService(role), std::runtime_error);
    ct::installBackEnds();
    ProtocolBase* service = manager().addService(role);
    EXPECT_EQ(service->serviceName(), "角色服务器") << "made now";
    EXPECT_EQ(backEnds.connections().size(), 1u);
}

TEST_F(ServicesMgrTest, StoppingTheServiceListDeletesEveryProtocolObject) {
    // QPointer observes deletion of the QObject without owning it, so it becomes null when the
    // object is destroyed.
    QPointer<ProtocolBase> role = manager().addService(service::gameRoleServiceId());
    QPointer<ProtocolBase> beat = manager().addService(service::userHeartbeatServiceId());
    // stop on its own leaves both objects alive. Only unloading the service list deletes them, and
    // that closes the role connection.
    mf::ModulesManager::stop();
    EXPECT_TRUE(role && beat) << "stop alone suspends";
    mf::serviceModules().unLoad();
    EXPECT_FALSE(role);
    EXPECT_FALSE(beat);
    EXPECT_EQ(backEnds.connection(service::gameRoleServiceId())->calls.calls().back(), "close(1)");
}

}  // namespace
