/*
 * Checks the host-access functions for identity, version, component folders, channel and user
 * values, plugin extents and IM values, each against the fixture's client with a service or value
 * changed between calls. Every test shows both the normal answer and what a function gives or
 * throws once its service or interface is gone. Functions that keep their first good answer for
 * the process get their uncached cases first.
 */
#include <gtest/gtest.h>

#include "roomweb/core/brixpack.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/hostidentity.h"
#include "roomweb/host/tests/hostfixture.h"

namespace ct = client::testing;

namespace {

using IdentityTest = HostTest;

// The uid is cached for the process, so its whole story is one test.
TEST_F(IdentityTest, MyUidThrowsWhenMissingRetriesZeroAndThenKeepsTheValue) {
    // The failed lookup throws from the throwing form, gives 0 from currentMyUid, and caches
    // nothing.
    ct::removeService("com.lumo.commonservice");
    EXPECT_THROW(lumo::myUid(), std::runtime_error);
    EXPECT_TRUE(log.contains("Invalid service or interface!"));
    EXPECT_EQ(currentMyUid(), 0u) << "the non-throwing form";

    // A uid of 0 is returned but not kept, so the next call reads the client again.
    client = ct::installClient();
    client.auth->uid = 0;
    EXPECT_EQ(lumo::myUid(), 0u);
    client.auth->uid = 50012345678ull;
    EXPECT_EQ(lumo::myUid(), 50012345678ull) << "0 is read again";
    auto lines = log.find("uid=50012345678");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].tag, "RazaRuzizid");
    EXPECT_EQ(lines[0].function, "lumo::myUid");

    // From here myUid keeps 50012345678 while currentMyUid reads the client's 7.
    client.auth->uid = 7;
    EXPECT_EQ(lumo::myUid(), 50012345678ull) << "kept for the process";
    EXPECT_EQ(currentMyUid(), 7u) << "read on every call";
}

// The version is cached once non-zero, so the rows that give 0 run first.
TEST_F(IdentityTest, VersionComesFromTheVersionFolderAndIsKeptOnceRead) {
    // Without a path or the misc-info interface versionNumber throws; the interface comes back
    // before the rows so only the path varies.
    client.component->path.clear();
    ct::setRootInterface(kz_interface_id<IKZComponentMiscInfo>::text(), nullptr);
    EXPECT_THROW(lumo::versionNumber(), std::runtime_error);
    EXPECT_EQ(lumo::versionString(), "0.0.0") << "the text form does not throw";
    ct::setRootInterface(kz_interface_id<IKZComponentMiscInfo>::text(), client.component.get());

    struct Row {
        const char* name;
        const wchar_t* path;
    };
    // clang-format off
    const Row zeroRows[] = {
        {"no slash", L"131330"},
        {"one slash only", L"131330/"},
        {"folder not a number", L"D:/lumo/quarn2/current/"},
        {"number too large", L"D:/lumo/99999999999/"},
        {"negative", L"D:/lumo/-5/"},
    };
    // clang-format on
    for (const Row& row : zeroRows) {
        // Each path must give 0: the version is the folder between the last two separators, which
        // must be a non-negative decimal within 32 bits, and 99999999999 is past 4294967295.
        SCOPED_TRACE(row.name);
        client.component->path = row.path;
        EXPECT_EQ(lumo::versionNumber(), 0u);
        EXPECT_EQ(lumo::versionString(), "0.0.0");
    }
    EXPECT_TRUE(log.contains("path=D:/lumo/quarn2/current/"));

    // The first non-zero read fixes the cached number; both forms ignore later paths.
    client.component->path = L"D:\\lumo\\com.lumo.quarn2\\131330\\";
    EXPECT_EQ(lumo::versionNumber(), 131330u) << "backslashes separate too";
    client.component->path = L"D:/x/com.lumo.quarn2/131330/";
    EXPECT_EQ(lumo::versionString(), "2.1.2") << "built from the number once it is read";
    client.component->path = L"D:/x/com.lumo.quarn2/200000/";
    EXPECT_EQ(lumo::versionNumber(), 131330u);
    EXPECT_EQ(lumo::versionString(), "2.1.2");
}

TEST_F(IdentityTest, ComponentFolders) {
    // friendTemplateDir appends a two-folder climb and the template folder to the component path
    // without resolving the dots.
    client.component->path = L"D:/lumo/com.lumo.quarn2/131330/";
    client.component->dir = L"D:/lumo/com.lumo.quarn2/131330/";
    EXPECT_EQ(com_service::componentPath(), "D:/lumo/com.lumo.quarn2/131330/");
    EXPECT_EQ(com_service::friendTemplateDir(),
              "D:/lumo/com.lumo.quarn2/131330/../../com.lumo.template.razaruzizid/");
    ct::setRootInterface(kz_interface_id<IKZComponentMiscInfo>::text(), nullptr);
    EXPECT_THROW(com_service::friendTemplateDir(), std::runtime_error);
}

TEST_F(IdentityTest, ProductVersionForStatComesFromTheConfiguration) {
    // Without the common service the configured text comes back empty instead of throwing.
    client.config->texts[L"ProductVersionForStat"] = L"9.21.0.3";
    EXPECT_EQ(lumoutils::productVersionForStat(), "9.21.0.3");
    ct::removeService("com.lumo.commonservice");
    EXPECT_EQ(lumoutils::productVersionForStat(), "");
}

using ChannelAccessTest = HostTest;

TEST_F(ChannelAccessTest, ChannelAndUserValuesWithAndWithoutTheService) {
    // Sub-channel 88002 uses template 33, user 901 is anonymous and user 902 has role 175 there.
    client.channel->sid = 88001;
    client.channel->subSid = 88002;
    client.channel->asid = 520;
    client.channel->addSubChannel(88002).setUInt32(L"dwTemplateId", 33);
    client.templates->names[33] = L"Entertainment";
    client.users->addUser(901).setBool(L"bAnnoyUid", true);
    client.users->addUser(902);
    client.users->setRole(902, 88002, 175);

    EXPECT_EQ(currentSid(), 88001u);
    EXPECT_EQ(currentSubSid(), 88002u);
    EXPECT_EQ(com_service::currentSubSid(), 88002u);
    EXPECT_EQ(currentASid(), 520u);
    EXPECT_EQ(subChannelTemplateId(88002), 33u);
    EXPECT_EQ(subChannelTemplateId(1), 0u) << "unknown sub-channel";
    EXPECT_EQ(channelTemplateName(33), "Entertainment");
    EXPECT_EQ(channelTemplateName(34), "");
    EXPECT_TRUE(channelUserList());
    EXPECT_TRUE(isAnonymousUser(901));
    EXPECT_FALSE(isAnonymousUser(902));
    EXPECT_FALSE(isAnonymousUser(903)) << "not in the channel";
    EXPECT_EQ(userRoleInChannel(902, 88002), 175);

    // Without the user list every per-user answer falls back to false or 0.
    client.channel->userList.reset();
    EXPECT_FALSE(channelUserList()) << "the channel information lacks the user list";
    EXPECT_FALSE(isAnonymousUser(901));
    EXPECT_EQ(userRoleInChannel(902, 88002), 0);

    // Without the channel service the channel values are 0 or empty, not an exception.
    ct::removeService("com.lumo.channelservice");
    EXPECT_EQ(currentSid(), 0u);
    EXPECT_EQ(currentSubSid(), 0u);
    EXPECT_EQ(currentASid(), 0u);
    EXPECT_EQ(subChannelTemplateId(88002), 0u);
    EXPECT_EQ(channelTemplateName(33), "");
}

// 0 is not kept, so the first non-zero sid, 4100, stays after the channel moves to 4200.
TEST_F(ChannelAccessTest, CachedSidKeepsTheFirstNonZeroSid) {
    client.channel->sid = 0;
    EXPECT_EQ(com_service::cachedSid(), 0u);
    client.channel->sid = 4100;
    EXPECT_EQ(com_service::cachedSid(), 4100u);
    client.channel->sid = 4200;
    EXPECT_EQ(com_service::cachedSid(), 4100u);
}

// Packs a 32-bit count, then each entry as a 16-bit key and a variable-length string; the count is
// given apart so a row can claim more entries than it holds.
std::string extent(std::initializer_list<std::pair<uint16_t, std::string>> entries,
                   uint32_t count) {
    brix::PackBuffer buffer;
    brix::Pack pack(buffer);
    pack.push_uint32(count);
    for (const auto& [key, text] : entries)
        pack.push_uint16(key).push_varstr(text);
    return std::string(pack.data(), pack.size());
}

TEST_F(ChannelAccessTest, PluginExtentDecodesKeysToTexts) {
    // The decoder must turn client code-page text back into the original Unicode.
    const std::string gbkText = lumo::toClientText(QString::fromUtf8("勋章"));
    struct Row {
        const char* name;
        bool present;
        std::string raw;
        QVariantMap expected;
    };
    // clang-format off
    const Row rows[] = {
        {"absent", false, "", {}},
        {"empty", true, "", {}},
        {"one entry", true, extent({{7, "ab"}}, 1), {{"7", "ab"}}},
        {"several, client code page", true, extent({{10, "x"}, {7, gbkText}}, 2), {{"10", "x"}, {"7", QString::fromUtf8("勋章")}}},
        {"first of a repeated key", true, extent({{7, "a"}, {7, "b"}}, 2), {{"7", "a"}}},
        {"count beyond the data", true, extent({{7, "ab"}}, 2), {}},
        {"string cut short", true, extent({{7, "ab"}}, 1).substr(0, 9), {}},
        {"huge count", true, extent({}, 0xFFFFFFFF), {}},
    };
    // clang-format on
    for (const Row& row : rows) {
        // Keys become decimal strings, a repeated key keeps its first text, and a count past the
        // data, a cut string or a huge count all give an empty map, not the entries read before
        // the failure.
        SCOPED_TRACE(row.name);
        comptr<ct::PropBag> bag = ct::make<ct::PropBag>();
        if (row.present)
            bag->setRaw(L"strPluginExtent", row.raw);
        EXPECT_EQ(userPluginExtentMap(bag.get()), row.expected);
    }
    EXPECT_TRUE(userPluginExtentMap(nullptr).isEmpty());
}

// Without bus answers the IM getters give 0 or empty text.
TEST_F(ChannelAccessTest, ImValuesComeOverTheBus) {
    EXPECT_EQ(getMyImId(), 0u);
    EXPECT_EQ(getMyImLogoIndex(), 0);
    EXPECT_EQ(getMyImLogoUrl(), "");
    EXPECT_EQ(getMyImLogoUrlOfSize100(), "");

    gexfw::testing::setBusAnswer("ImService", "IMessenger", "getImId",
                                 QVariant::fromValue<qulonglong>(8800000001ull));
    gexfw::testing::setBusAnswer("ImService", "IMessenger", "getImLogoIndex", QVariant(12));
    gexfw::testing::setBusAnswer("ImService", "IMessenger", "getImLogoUrl", QVariant("http://a/l"));
    gexfw::testing::setBusAnswer("ImService", "IMessenger", "getImLogoUrlOfSize100",
                                 QVariant("http://a/l100"));
    EXPECT_EQ(getMyImId(), 8800000001ull);
    EXPECT_EQ(getMyImLogoIndex(), 12);
    EXPECT_EQ(getMyImLogoUrl(), "http://a/l");
    EXPECT_EQ(getMyImLogoUrlOfSize100(), "http://a/l100");
    // Calls are recorded in order, so the last one is the last getter's, sent with no arguments.
    auto calls = gexfw::testing::busCalls();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last().method, "getImLogoUrlOfSize100");
    EXPECT_TRUE(calls.last().args.isEmpty());
}

}  // namespace
