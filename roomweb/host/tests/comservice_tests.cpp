/*
 * Tests the host's service lookups and its root holder against the client that HostTest sets up.
 * One parameterised suite runs four lookup forms through the same found, interface-missing and
 * service-missing cases. The other tests count references across queryInterface, lookups and the
 * root holder, check that coCreateInstance fails cleanly, spot-check the service-name table, and
 * show that com_service::getService logs one line and throws where the plain lookups give null.
 */
#include <gtest/gtest.h>

#include "kzbase/testing.h"
#include "roomweb/host/comroot.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/tests/hostfixture.h"
#include "win32/testing.h"

namespace ct = client::testing;

namespace {

using LookupTest = HostTest;

TEST_F(LookupTest, InterfaceIdIsTheNameWithSuffixInOneStaticPointer) {
    EXPECT_STREQ(interfaceUuid<ILumoChannelInfomation>(), "ILumoChannelInfomation_UUID");
    // Both calls return the same static text, so their addresses compare equal.
    EXPECT_EQ(&interfaceUuid<ILumoConfig>(), &interfaceUuid<ILumoConfig>());
}

// The lookup forms: whether each finds the authentication on the common service.
bool byGetComService() {
    return bool(getComService<ILumoAuthentication>("com.lumo.commonservice"));
}
bool byGetServiceInterfaceOnComMgr() {
    return bool(getServiceInterface<ILumoAuthentication>(comMgr(), "com.lumo.commonservice"));
}
bool byGetServiceInterfaceOnTheRoot() {
    return bool(
        getServiceInterface<ILumoAuthentication>(ComRootHolder::get(), "com.lumo.commonservice"));
}
// Counts as found only when the call reports success and out was filled.
bool byQueryServiceFromManagerOnTheRoot() {
    comptr<ILumoAuthentication> out;
    return com_service::queryServiceFromManager(ComRootHolder::get().get(),
                                                "com.lumo.commonservice", 0, out) &&
           out;
}

// Pairs the name used for the test case with one of the lookup functions above, so all forms share
// one test body.
struct LookupForm {
    const char* name;
    bool (*lookup)();
};

// clang-format off
const LookupForm kLookupForms[] = {
    {"GetComService",                    byGetComService},
    {"GetServiceInterfaceOnComMgr",      byGetServiceInterfaceOnComMgr},
    {"GetServiceInterfaceOnTheRoot",     byGetServiceInterfaceOnTheRoot},
    {"QueryServiceFromManagerOnTheRoot", byQueryServiceFromManagerOnTheRoot},
};
// clang-format on

class LookupForms : public HostTest, public ::testing::WithParamInterface<LookupForm> {};

// Every lookup form finds the interface on its service, and gives null when the
// service or the interface is missing.
TEST_P(LookupForms, FindOrGiveNull) {
    const LookupForm& form = GetParam();
    EXPECT_TRUE(form.lookup()) << "found";
    // The interface is cleared before the service is removed, so each kind of miss is checked on
    // its own.
    ct::setServiceInterface("com.lumo.commonservice", kz_interface_id<ILumoAuthentication>::text(),
                            nullptr);
    EXPECT_FALSE(form.lookup()) << "interface missing";
    ct::removeService("com.lumo.commonservice");
    EXPECT_FALSE(form.lookup()) << "service missing";
}

INSTANTIATE_TEST_SUITE_P(Forms, LookupForms, ::testing::ValuesIn(kLookupForms),
                         [](const ::testing::TestParamInfo<LookupForm>& info) {
                             // The form's name becomes the case suffix, for example
                             // FindOrGiveNull/GetComService.
                             return std::string(info.param.name);
                         });

TEST_F(LookupTest, NullRootsAndManagersFindNothing) {
    // A null root or manager gives null instead of throwing.
    EXPECT_FALSE(getComService<ILumoAuthentication>(nullptr));
    EXPECT_FALSE(getServiceInterface<ILumoAuthentication>(static_cast<IKZComMgr*>(nullptr),
                                                          "com.lumo.commonservice"));
}

TEST_F(LookupTest, FailedQueryLeavesOutAsItWasAndSuccessSwapsTheReference) {
    comptr<ILumoConfig> config = getComService<ILumoConfig>("com.lumo.commonservice");
    ASSERT_TRUE(config);
    // Taken while config holds its own reference, so later counts are measured from here.
    unsigned long before = client.config->refCount();

    comptr<ILumoConfig> out = config;
    // The authentication object offers no ILumoConfig, so the query fails and out still holds
    // config: before + 1 counts out.
    EXPECT_FALSE(queryInterface(client.auth.get(), out));
    EXPECT_EQ(out.get(), config.get());
    EXPECT_EQ(client.config->refCount(), before + 1);

    comptr<ILumoAuthentication> auth;
    EXPECT_TRUE(queryInterface(client.auth.get(), auth));
    comptr<IUnk> unk;
    EXPECT_TRUE(queryInterface(client.config.get(), unk));
    // unk held config and now holds auth; config's count drops back to before + 1 because the swap
    // released it.
    EXPECT_TRUE(queryInterface(client.auth.get(), unk)) << "replaces the earlier interface";
    EXPECT_EQ(client.config->refCount(), before + 1) << "the earlier reference was released";
}

TEST_F(LookupTest, LookupsReleaseWhatTheyTook) {
    unsigned long before = client.auth->refCount();
    {
        comptr<ILumoAuthentication> a =
            getComService<ILumoAuthentication>("com.lumo.commonservice");
        // Each live comptr adds one reference: a here, b below.
        EXPECT_EQ(client.auth->refCount(), before + 1);
        comptr<ILumoAuthentication> b;
        com_service::queryServiceFromManager(comMgr(), "com.lumo.commonservice", 0, b);
        EXPECT_EQ(client.auth->refCount(), before + 2);
    }
    // Leaving the scope releases both references.
    EXPECT_EQ(client.auth->refCount(), before);
}

TEST_F(LookupTest, CoCreateInstanceNeedsTheComponentAndTheInterface) {
    // The factory hands back its bag with the reference detached, so the created object holds
    // exactly that one.
    kzbase::testing::setComponentFactory("com.lumo.uidpropbag", [] {
        return static_cast<IUnk*>(static_cast<IPropBagWrapper*>(ct::make<ct::PropBag>().detach()));
    });
    comptr<IPropBagWrapper> bag;
    EXPECT_TRUE(coCreateInstance("com.lumo.uidpropbag", nullptr, bag));
    EXPECT_TRUE(bag);

    comptr<ILumoConfig> wrong;
    // The component exists but offers no ILumoConfig, so creation fails and out stays null.
    EXPECT_FALSE(coCreateInstance("com.lumo.uidpropbag", nullptr, wrong)) << "no such interface";
    EXPECT_FALSE(wrong);
    comptr<IPropBagWrapper> missing;
    // No factory is registered under this name.
    EXPECT_FALSE(coCreateInstance("com.lumo.serviceconnection", nullptr, missing));
    EXPECT_FALSE(missing);
    // Clears the factory so later tests cannot create the component.
    kzbase::testing::setComponentFactory("com.lumo.uidpropbag", nullptr);
}

TEST_F(LookupTest, FriendServiceTableHasThirteenKinds) {
    // Checks names at fixed indices, so reordering the table breaks this test.
    EXPECT_STREQ(com_service::kServiceNames[com_service::CommonService], "com.lumo.commonservice");
    EXPECT_STREQ(com_service::kServiceNames[2], "com.lumo.channelservice");
    EXPECT_STREQ(com_service::kServiceNames[7], "com.lumo.commoncomponentlevelservice");
    EXPECT_STREQ(com_service::kServiceNames[10], "com.lumo.serviceconnection");
    EXPECT_STREQ(com_service::kServiceNames[12], "com.lumo.opconnection");
}

using RootTest = HostTest;

TEST_F(RootTest, HolderKeepsOneReferenceAndHandsOutAnother) {
    unsigned long before = ct::rootReferences();
    {
        comptr<IKZComRoot> a = ComRootHolder::get();
        ASSERT_TRUE(a);
        EXPECT_EQ(a.get(), getComRoot());
        // The first get both fills the holder and hands out a reference, hence before + 2.
        EXPECT_EQ(ct::rootReferences(), before + 2);
        comptr<IKZComRoot> b = ComRootHolder::get();
        EXPECT_EQ(b.get(), a.get());
        EXPECT_EQ(ct::rootReferences(), before + 3);
    }
    // Only the holder's own reference remains after a and b go.
    EXPECT_EQ(ct::rootReferences(), before + 1);
    ComRootHolder::release();
    // The second release finds nothing held and changes no count.
    ComRootHolder::release();
    EXPECT_EQ(ct::rootReferences(), before) << "released exactly once";
    EXPECT_FALSE(ComRootHolder::isHeld());
}

TEST_F(RootTest, WithoutTheExportTheHolderStaysEmptyAndTriesAgain) {
    win32::testing::hideExport("getComRoot", true);
    // With getComRoot hidden no root is found and nothing is kept, so the next get after the
    // export returns tries again.
    EXPECT_FALSE(ComRootHolder::get());
    EXPECT_FALSE(ComRootHolder::isHeld());
    win32::testing::hideExport("getComRoot", false);
    EXPECT_TRUE(ComRootHolder::get());
    EXPECT_TRUE(ComRootHolder::isHeld());
}

TEST_F(RootTest, GetServiceThrowsAfterLoggingWhenMissing) {
    EXPECT_TRUE(com_service::getService<ILumoConfig>("com.lumo.commonservice"));
    EXPECT_TRUE(com_service::getService<IKZComponentMiscInfo>());
    // Successful getService calls log nothing.
    EXPECT_TRUE(log.lines().empty());

    struct Case {
        const char* name;
        std::function<void()> call;
    };
    // clang-format off
    const Case cases[] = {
        {"missing interface", [] { com_service::getService<ILumoChannelInfomation>("com.lumo.commonservice"); }},
        {"missing service", [] { com_service::getService<ILumoConfig>("com.lumo.nothing"); }},
        {"missing root interface", [] { com_service::getService<ILumoAuthentication>(); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case, so each case must log exactly one line of its own.
        LogCapture fresh;
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            // All three failure kinds share one message, tag, level and logging function.
            EXPECT_STREQ(e.what(), "Invalid service or interface!");
        }
        auto lines = fresh.find("Invalid service or interface!");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].tag, "MakeFriendError");
        EXPECT_EQ(lines[0].level, 1);
        EXPECT_EQ(lines[0].function, "com_service::throw_helper<1>::nullInterface");
    }
}

TEST_F(RootTest, GetServiceThrowsWithoutARoot) {
    win32::testing::hideExport("getComRoot", true);
    // Without a root getService throws as well, where the plain lookups give null.
    EXPECT_THROW(com_service::getService<ILumoConfig>("com.lumo.commonservice"),
                 std::runtime_error);
    win32::testing::hideExport("getComRoot", false);
}

}  // namespace
