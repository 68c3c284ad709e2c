/*
 * Checks how a connection string and a registry node key are read from environment variables, and
 * how ServiceCenterClient keeps announced services and passes announcements to a listener. The
 * first test sets or clears kKeyVar and one keyed variable per case before it reads them back. The
 * second test sends announcements through the weftrpc testing helpers, both before and after a
 * listener is attached.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "roomweb/app/tests/nodekey.h"
#include "roomweb/host/remoteobjectnodes.h"
#include "weftrpc/testing.h"

namespace {

TEST(ServiceCenterConnection, ReadFromTheKeyedVariable) {
    // Only a numeric, nonzero key whose keyed variable ends in the same number yields a value. Key
    // "7" with the variable ending "_7" gives "pipe:abc". Key "0" gives an empty string even
    // though its variable exists. A non-numeric key gives an empty string, and so does the suffix
    // "_8" for key "7".
    struct Case {
        const char* key;  // null: unset
        const char* keyedVariable;
        const char* value;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {nullptr, nullptr, nullptr, ""},
        {"0", "LumoServiceCenterConnectionString1.0_0", "x", ""},
        {"x", nullptr, nullptr, ""},
        {"7", nullptr, nullptr, ""},
        {"7", "LumoServiceCenterConnectionString1.0_7", "pipe:abc", "pipe:abc"},
        {"7", "LumoServiceCenterConnectionString1.0_8", "pipe:abc", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << (c.key ? c.key : "unset") << ", variable "
                                          << (c.keyedVariable ? c.keyedVariable : "unset"));
        // The key is set or cleared on every pass so that no case inherits the key of the one
        // before it.
        if (c.key)
            setenv(kKeyVar, c.key, 1);
        else
            unsetenv(kKeyVar);
        if (c.keyedVariable)
            setenv(c.keyedVariable, c.value, 1);
        EXPECT_EQ(serviceCenterConnectionString(), c.expected);
        // Removing the keyed variable matters for the last case. If "..._7" were still set, key
        // "7" would read "pipe:abc" there instead of an empty string.
        if (c.keyedVariable)
            unsetenv(c.keyedVariable);
    }
    // registryNodeKey reads the same variable as a number, so "12" gives 12 and an unset variable
    // gives 0.
    setenv(kKeyVar, "12", 1);
    EXPECT_EQ(registryNodeKey(), 12u);
    unsetenv(kKeyVar);
    EXPECT_EQ(registryNodeKey(), 0u);
}

// Each callback is recorded as one string, so the test can compare the exact sequence and
// arguments of added and removed calls.
class RecordingListener : public ServiceCenterClient::Listener {
public:
    void added(const std::string& name, const std::string& value, uint32_t a, uint32_t b) override {
        calls.push_back("added " + name + "=" + value + " " + std::to_string(a) + "," +
                        std::to_string(b));
    }
    void removed(const std::string& name, uint32_t, uint32_t) override {
        calls.push_back("removed " + name);
    }
    std::vector<std::string> calls;
};

// "early" is announced before setListener, so it appears in services() but not in the listener's
// calls. The second "s" announcement reaches the listener, yet the stored value stays "v1".
// Withdrawing a name that was never announced still reaches the listener.
TEST(ServiceCenterClientTest, FirstValueStaysListenerHearsEveryAnnouncement) {
    ServiceCenterClient client("conn");
    RecordingListener listener;
    weftrpc::testing::announceService("early", "v0", 0, 0);
    client.setListener(&listener);
    weftrpc::testing::announceService("s", "v1", 1, 2);
    weftrpc::testing::announceService("s", "v2", 3, 4);
    EXPECT_EQ(client.services().at("s"), "v1");
    EXPECT_EQ(client.services().at("early"), "v0");
    weftrpc::testing::withdrawService("s", 0, 0);
    weftrpc::testing::withdrawService("unknown", 0, 0);
    EXPECT_EQ(client.services().count("s"), 0u);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"added s=v1 1,2", "added s=v2 3,4",
                                                        "removed s", "removed unknown"}));
}

}  // namespace
