/*
 * Tests the service centre and service_registry clients through the testing hooks. registerService
 * registers a name over an in-process link to the centre, and the returned link keeps that
 * registration alive: destroying it makes the centre announce the service as removed. A Watcher
 * records what it hears, in the forms +name=endpoint and -name these tests expect, and settle
 * waits up to three seconds for a given count of entries.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "weftrpc/link.h"
#include "weftrpc/service_registry.h"
#include "weftrpc/servicecentre.h"
#include "weftrpc/testing.h"

using weftrpc::Variant;

namespace {

using Watcher = weftrpc::testing::ServiceWatcher;

std::unique_ptr<weftrpc::detail::Link> registerService(const std::string& connection,
                                                       const std::string& name,
                                                       const std::string& endpoint) {
    auto link = weftrpc::detail::connectTo(weftrpc::detail::centreOf(connection));
    link->send(Variant::Map{{"op", "register"}, {"name", name}, {"endpoint", endpoint}});
    return link;
}

bool settle(const Watcher& w, size_t count) {
    return QTest::qWaitFor([&] { return w.heard.size() >= count; }, 3000);
}

TEST(ServiceCentre, TellsWatchersOfServicesThereAndToComeAndOfThoseThatGo) {
    const std::string connection = weftrpc::testing::hostServiceCentre(false);
    EXPECT_EQ(connection.rfind("lumorpc:", 0), 0u);
    auto roomweb = registerService(connection, "roomweb", "e1");
    // Made after the first registration, so it learns of that service from the replay its watch
    // triggers.
    Watcher early(connection);
    ASSERT_TRUE(settle(early, 1));
    auto osr = registerService(connection, "lumocefosr", "e2");
    Watcher late(connection);
    // Both watchers end with the same list: the late one from the replay, the early one from the
    // live announcement.
    ASSERT_TRUE(settle(early, 2));
    ASSERT_TRUE(settle(late, 2));
    EXPECT_EQ(early.heard, (std::vector<std::string>{"+roomweb=e1", "+lumocefosr=e2"}));
    EXPECT_EQ(late.heard, early.heard);

    osr.reset();  // its process ended, say
    ASSERT_TRUE(settle(early, 3));
    EXPECT_EQ(early.heard.back(), "-lumocefosr");
    // withdraw removes the service while its link stays open.
    roomweb->send(Variant::Map{{"op", "withdraw"}, {"name", "roomweb"}});
    ASSERT_TRUE(settle(late, 4));
    EXPECT_EQ(late.heard.back(), "-roomweb");
}

TEST(ServiceCentre, ReachesOtherProcessesOnlyWhenItListens) {
    const std::string local = weftrpc::testing::hostServiceCentre(false);
    EXPECT_EQ(weftrpc::detail::connectToSocket(weftrpc::detail::centreOf(local)), nullptr);
    // Hosting a second centre destroys the first, so its name no longer connects.
    const std::string shared = weftrpc::testing::hostServiceCentre(true);
    EXPECT_EQ(weftrpc::detail::connectTo(weftrpc::detail::centreOf(local)), nullptr)
        << "hosting another centre stops the first";
    auto overSocket = weftrpc::detail::connectToSocket(weftrpc::detail::centreOf(shared));
    ASSERT_TRUE(overSocket);
    overSocket->send(Variant::Map{{"op", "register"}, {"name", "far"}, {"endpoint", "e"}});
    Watcher watcher(shared);
    ASSERT_TRUE(settle(watcher, 1));
    EXPECT_EQ(watcher.heard[0], "+far=e");
}

TEST(ServiceRegistry, AClientWithoutACentreHearsOnlyWhatTestsAnnounce) {
    // An empty string and one without the prefix name no centre; the third names a centre that is
    // not there, so connecting fails. Each client still joins the registry and hears every
    // announcement a test makes, a repeated one included.
    for (const char* connection : {"", "alpc:somewhere", "lumorpc:nobody-here"}) {
        SCOPED_TRACE(connection);
        Watcher watcher(connection);
        EXPECT_EQ(weftrpc::testing::registryClients().back(), connection);
        weftrpc::testing::announceService("s", "v", 1, 2);
        weftrpc::testing::announceService("s", "v", 1, 2);
        weftrpc::testing::withdrawService("s", 1, 2);
        EXPECT_EQ(watcher.heard, (std::vector<std::string>{"+s=v", "+s=v", "-s"}));
    }
    // Each watcher left the registry when its loop pass ended.
    EXPECT_TRUE(weftrpc::testing::registryClients().empty());
}

}  // namespace
