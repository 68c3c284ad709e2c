// "debug.json" and the configuration record.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "roomweb/friend/constant/serviceconfig.h"
#include "roomweb/friend/module/friendconfig.h"
#include "roomweb/friend/protocol/friend_common.pb.h"
#include "roomweb/friend/tests/friendfixture.h"

namespace ct = client::testing;

namespace {

using friendtest::inFreshProcess;

// Made before the client, which is told the component's folder inside it.
struct TemporaryRoot {
    // The temporary tree lives in a base class listed before FriendTest, so it exists when the
    // client builder is evaluated. It is removed only after FriendTest's destructor has run,
    // because bases are destroyed in reverse order.
    QTemporaryDir m_root;
};

// A client whose web component sits in <tmp>/components/com.lumo.quarn2/131330/, so that
// the friend template folder is <tmp>/components/com.lumo.template.razaruzizid/.
class ConfigTest : private TemporaryRoot, public FriendTest {
protected:
    ConfigTest() : FriendTest(usualClient().component(componentDir().toStdWString())) {
        QDir().mkpath(componentDir());
        QDir().mkpath(templateDir());
        mf::GConfig = mf::GlobalConfig();
    }

    // The trailing slash matters: the logged file path is this folder plus
    // "../../com.lumo.template.razaruzizid/debug.json", joined without normalising. The number
    // 131330 becomes the logged friend version.
    QString componentDir() const { return m_root.path() + "/components/com.lumo.quarn2/131330/"; }
    QString templateDir() const {
        return m_root.path() + "/components/com.lumo.template.razaruzizid/";
    }
    // Truncate lets a shorter text fully replace a longer one from an earlier row. A failed
    // ASSERT_TRUE returns only from this helper, not from the calling test.
    void writeDebugFile(const std::string& text) {
        QFile file(templateDir() + "debug.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), qint64(text.size()));
    }
};

// Expected record values for one file, in the same order as the initialisers in kFileCases.
struct Flags {
    int serverTest, videoTest, logLogic, logRecv, logSend, logApi, logIpc;
    bool jyTest;
};

// clang-format off
struct FileCase { const char* name; const char* json; Flags flags; };
// Only JSON integers set the integer flags. With server_test 1 and no video_test, VideoTest also
// becomes 1. JyTest is true only for the texts "True", "true" and "1". Valid JSON whose top level
// is not an object resets every flag to 0.
const FileCase kFileCases[] = {
    {"server test",                 R"({"server_test":1})",                     {1, 1, 0, 0, 0, 0, 0, false}},
    {"video test of its own",       R"({"server_test":1,"video_test":0})",      {1, 0, 0, 0, 0, 0, 0, false}},
    {"a true is no integer",        R"({"server_test":true})",                  {0, 0, 0, 0, 0, 0, 0, false}},
    {"a real is no integer",        R"({"server_test":1.0})",                   {0, 0, 0, 0, 0, 0, 0, false}},
    {"a text is no integer",        R"({"server_test":"1"})",                   {0, 0, 0, 0, 0, 0, 0, false}},
    {"log switches",                R"({"log_logic":3,"log_recv":2,"log_send":1,"log_api":4,"log_ipc":5})",
                                                                                {0, 0, 3, 2, 1, 4, 5, false}},
    {"JyTest True",                 R"({"JyTest":"True"})",                     {0, 0, 0, 0, 0, 0, 0, true}},
    {"JyTest true",                 R"({"JyTest":"true"})",                     {0, 0, 0, 0, 0, 0, 0, true}},
    {"JyTest 1",                    R"({"JyTest":"1"})",                        {0, 0, 0, 0, 0, 0, 0, true}},
    {"JyTest yes",                  R"({"JyTest":"yes"})",                      {0, 0, 0, 0, 0, 0, 0, false}},
    {"JyTest TRUE",                 R"({"JyTest":"TRUE"})",                     {0, 0, 0, 0, 0, 0, 0, false}},
    {"JyTest a number",             R"({"JyTest":1})",                          {0, 0, 0, 0, 0, 0, 0, false}},
    {"an array, not an object",     R"([{"server_test":1}])",                   {0, 0, 0, 0, 0, 0, 0, false}},
};
// clang-format on

TEST_F(ConfigTest, FlagsAreIntegerMembersAndJyTestATextMember) {
    // The record is reset for each row so that one row's result cannot carry into the next.
    for (const FileCase& row : kFileCases) {
        SCOPED_TRACE(row.name);
        mf::GConfig = mf::GlobalConfig();
        // Each read overwrites what it reads.
        mf::GConfig.ServerTest = 7;
        mf::GConfig.LogSend = 7;
        mf::GConfig.JyTest = true;
        writeDebugFile(row.json);
        // Each call reads the file anew.
        mf::config::init();
        const mf::GlobalConfig& c = mf::GConfig;
        EXPECT_EQ(c.ServerTest, row.flags.serverTest);
        EXPECT_EQ(c.VideoTest, row.flags.videoTest);
        EXPECT_EQ(c.LogLogic, row.flags.logLogic);
        EXPECT_EQ(c.LogRecv, row.flags.logRecv);
        EXPECT_EQ(c.LogSend, row.flags.logSend);
        EXPECT_EQ(c.LogApi, row.flags.logApi);
        EXPECT_EQ(c.LogIpc, row.flags.logIpc);
        EXPECT_EQ(c.JyTest, row.flags.jyTest);
        // isTestServer() follows ServerTest being non-zero.
        EXPECT_EQ(mf::config::isTestServer(), row.flags.serverTest != 0);
    }
}

TEST_F(ConfigTest, LogsThePathTheVersionAndTheRecord) {
    writeDebugFile(R"({"server_test":1,"log_recv":1})");
    mf::config::init();
    EXPECT_TRUE(log.contains("debugFile=" + componentDir().toStdString() +
                             "../../com.lumo.template.razaruzizid/debug.json"));
    // 131330 is 2*65536 + 1*256 + 2, which matches the dotted form the log expects.
    EXPECT_TRUE(log.contains("friend version=131330(2.1.2)"));
    const auto lines = log.find("friend init GConfig");
    // Exactly one record line is logged per init.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].textUtf8(),
              "friend init GConfig(C++):ServerTest=1, LogLogic=0, LogRecv=1, LogSend=0, ");
    EXPECT_EQ(lines[0].function, "mf::config::init");
    EXPECT_EQ(lines[0].tag, "RazaRuzizid");
}

TEST_F(ConfigTest, PopUrlsWithBothPagesAreKeptTrimmedAndLogged) {
    writeDebugFile(R"({"pop_urls":[{"release":" https://a/ ","test":" https://ta/ "},
                                   {"release":"https://b/","test":""},
                                   {"release":"https://c/"},
                                   "https://d/",
                                   {"release":"https://a/","test":"https://ta2/"}]})");
    mf::config::init();
    EXPECT_EQ(mf::GConfig.PopUrls.size(), 1);
    EXPECT_EQ(mf::GConfig.PopUrls.value("https://a/"), "https://ta2/") << "the later one";
    const auto lines = log.find("内嵌页本地配置");
    // One line is logged per complete element, the replaced one included.
    ASSERT_EQ(lines.size(), 2u) << "none for the incomplete elements";
    EXPECT_EQ(lines[0].textUtf8(), "内嵌页本地配置: https://a/  => https://ta/ ");
}

// An empty ProductVersion counts as internal, just like the first text. Only "9.33" gives false.
TEST_F(ConfigTest, ProductVersionMarksAnInternalTest) {
    // clang-format off
    const struct { const wchar_t* version; bool internal; } rows[] = {
        {L"内测", true},
        {L"",     true},
        {L"9.33", false},
    };
    // clang-format on
    writeDebugFile("{}");
    for (const auto& row : rows) {
        SCOPED_TRACE(QString::fromWCharArray(row.version).toStdString());
        // The client's config text is changed before each init, which reads it again.
        client.config->texts[L"ProductVersion"] = row.version;
        mf::config::init();
        EXPECT_EQ(mf::GConfig.InternalTest, row.internal);
    }
    EXPECT_TRUE(log.contains("ProductVersion=9.33"));
}

// With the configuration interface null, the version step is skipped silently, but the file is
// still read.
TEST_F(ConfigTest, WithoutTheConfigurationInterfaceInternalTestStays) {
    ct::setServiceInterface("com.lumo.commonservice", kz_interface_id<ILumoConfig>::text(),
                            nullptr);
    writeDebugFile(R"({"server_test":1})");
    mf::config::init();
    EXPECT_FALSE(mf::GConfig.InternalTest);
    EXPECT_FALSE(log.contains("ProductVersion="));
    EXPECT_EQ(mf::GConfig.ServerTest, 1);
}

// Without a file, the product version is not looked at either, so InternalTest keeps its default
// and nothing is logged for it.
TEST_F(ConfigTest, MissingOrBrokenFileLeavesTheRecordAsItWas) {
    mf::GConfig.ServerTest = 1;
    mf::GConfig.LogSend = 1;
    mf::config::init();
    EXPECT_EQ(mf::GConfig.ServerTest, 1) << "no file";
    EXPECT_FALSE(mf::GConfig.InternalTest);
    EXPECT_FALSE(log.contains("ProductVersion="));
    // A truncated object is not JSON: every field keeps its value and one parse error is logged.
    writeDebugFile(R"({"server_test":0,)");
    mf::config::init();
    EXPECT_EQ(mf::GConfig.ServerTest, 1) << "not JSON";
    EXPECT_EQ(mf::GConfig.LogSend, 1);
    EXPECT_EQ(log.find("json 解析配置文件错误. ").size(), 1u);
}

// 1,000,000 unclosed brackets and 100,000 balanced ones must both end in one parse error each, not
// a crash. 256 balanced brackets parse, and as a non-object they reset ServerTest to 0.
TEST_F(ConfigTest, NoNestingDepthOfTheFileExhaustsTheStack) {
    mf::GConfig.ServerTest = 1;
    writeDebugFile(std::string(1000000, '['));
    mf::config::init();
    EXPECT_EQ(mf::GConfig.ServerTest, 1);
    EXPECT_EQ(log.find("json 解析配置文件错误. ").size(), 1u);
    writeDebugFile(std::string(100000, '[') + std::string(100000, ']'));
    mf::config::init();
    EXPECT_EQ(mf::GConfig.ServerTest, 1) << "nested deeper than 256: malformed";
    EXPECT_EQ(log.find("json 解析配置文件错误. ").size(), 2u);
    writeDebugFile(std::string(256, '[') + std::string(256, ']'));
    mf::config::init();
    EXPECT_EQ(mf::GConfig.ServerTest, 0) << "256 deep is JSON, but no object";
}

// In a process of its own: the version, once read, is kept for the process.
TEST_F(ConfigTest, WithoutComponentInformationNoFileIsReadAndVersionZeroLogged) {
    // The version and service ids are fixed for the process, so this body runs in a fresh run of
    // the program.
    inFreshProcess([this] {
        // A "debug.json" in the current folder must not be taken for the template's.
        QTemporaryDir current;
        QDir::setCurrent(current.path());
        QFile stray("debug.json");
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
        stray.write(R"({"server_test":1})");
        stray.close();
        // With no component information there is no template path, so the empty path must not
        // resolve to the stray file in the current folder.
        ct::setRootInterface(kz_interface_id<IKZComponentMiscInfo>::text(), nullptr);

        mf::config::init();
        EXPECT_EQ(mf::GConfig.ServerTest, 0);
        ASSERT_EQ(log.find("debugFile=").size(), 1u);
        // The path part of the line is empty.
        EXPECT_EQ(log.find("debugFile=")[0].textUtf8(), "debugFile=");
        EXPECT_TRUE(log.contains("friend version=0(0.0.0)"));
        EXPECT_TRUE(log.contains("friend init GConfig(C++):ServerTest=0, "));
        // 10667 is the rank id when server_test is off, compared with 60339 when it is on.
        EXPECT_EQ(service::rankServiceId(), 10667);
    });
}

// setTestServer() switches at once and logs from its own function. The next init reads "{}" and
// sets ServerTest back to 0.
TEST_F(ConfigTest, SetTestServerHoldsUntilTheNextReadOfTheFile) {
    mf::config::setTestServer();
    EXPECT_TRUE(mf::config::isTestServer());
    EXPECT_EQ(log.texts().back(), "entrance.");
    EXPECT_EQ(log.lines().back().function, "mf::config::setTestServer");
    writeDebugFile("{}");
    mf::config::init();
    EXPECT_FALSE(mf::config::isTestServer());
}

// The first init in a process fixes the rank id from server_test. A later setTestServer() does not
// change it.
TEST_F(ConfigTest, InitFixesTheRankIdAsTheFileSays) {
    inFreshProcess([this] {
        writeDebugFile(R"({"server_test":1})");
        mf::config::init();
        EXPECT_TRUE(log.contains("add ServiceConfig:appId=60339"));
        EXPECT_EQ(service::rankServiceId(), 60339);
    });
    inFreshProcess([this] {
        mf::config::init();
        mf::config::setTestServer();
        EXPECT_EQ(service::rankServiceId(), 10667) << "fixed before the switch";
    });
}

// The values are the client's platform, channel and version, the same ones newRequest puts in
// "from". The null call checks only that it returns.
TEST(PlatformInfo, IsThisClientsPlatformChannelAndVersion) {
    qes::common::PlatformInfo info;
    mf::config::fillPlatformInfo(&info);
    EXPECT_EQ(info.ShortDebugString(), "platform: kPlatformPC channel: \"1000\" version: 80001");
    mf::config::fillPlatformInfo(nullptr);
}

}  // namespace
