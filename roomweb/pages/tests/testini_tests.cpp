// The Utility object's test INI file and graphics capability file.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "kzbase/testing.h"
#include "kzutility/testing.h"
#include "roomweb/pages/lumoroot.h"
#include "roomweb/pages/tests/utilityfixture.h"

namespace {

// Writes the bytes exactly as given, so embedded NULs and multibyte names reach the INI reader
// unchanged.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class TestIniTest : public UtilityTest {
protected:
    // A test INI file of that content, each in a file of its own (the INI reader keeps
    // what it read of a path).
    void setIni(const QByteArray& content) {
        // The counter gives each call a new name, test1.ini, then test2.ini, inside the test's own
        // temporary folder.
        const QString path = dir.path() + QStringLiteral("/test%1.ini").arg(++m_files);
        writeBytes(path, content);
        // Later Utility reads go to this file.
        kzutility::testing::setTestConfigFilePath(path.toStdWString());
    }

    QTemporaryDir dir;

private:
    int m_files = 0;
};

struct IniCase {
    const char* name;
    QByteArray content;
    // The exact expected text of getTestIniAllInfo, as UTF-8.
    const char* json;
};

TEST_F(TestIniTest, EveryGroupAsAStringOfJson) {
    LumoUtilityApi* utility = start();
    // clang-format off
    const IniCase rows[] = {
        {"one group",          "[net]\na=1\n",                 R"({"net":"{\"a\":\"1\"}"})"},
        {"two groups",         "[a]\nx=1\n[b]\ny=2\n",         R"({"a":"{\"x\":\"1\"}","b":"{\"y\":\"2\"}"})"},
        {"a list joined",      "[net]\nids=1,2,3\n",           R"({"net":"{\"ids\":\"1,2,3\"}"})"},
        {"a subgroup's key",   "[net]\nsub/k=v\n",             R"({"net":"{\"sub/k\":\"v\"}"})"},
        {"names in UTF-8",     "[\xe7\xbd\x91]\n\xe9\x94\xae=\xe5\x80\xbc\n",
                               "{\"\xe7\xbd\x91\":\"{\\\"\xe9\x94\xae\\\":\\\"\xe5\x80\xbc\\\"}\"}"},
        {"keys outside groups are not read", "top=1\n[g]\nk=v\n", R"({"g":"{\"k\":\"v\"}"})"},
        {"no groups",          "",                             "{}"},
        {"a NUL in a name",    QByteArray("[n\0t]\na=1\n[n]\nb=2\n", 18),
                               "{\"n\":\"{\\\"b\\\":\\\"2\\\"}\",\"n\\u0000t\":\"{\\\"a\\\":\\\"1\\\"}\"}"},
    };
    // clang-format on
    for (const IniCase& row : rows) {
        SCOPED_TRACE(row.name);
        setIni(row.content);
        EXPECT_EQ(utility->getTestIniAllInfo(), QString::fromUtf8(row.json));
    }
    // A missing file gives an empty string, not {}. The path the reader was pointed at is still
    // published as the testiniPath property.
    kzutility::testing::setTestConfigFilePath((dir.path() + "/missing.ini").toStdWString());
    EXPECT_EQ(utility->getTestIniAllInfo(), "");
    EXPECT_EQ(utility->property("testiniPath").toString(), dir.path() + "/missing.ini");
}

TEST_F(TestIniTest, OneGroupsKeysAndValues) {
    LumoUtilityApi* utility = start();
    // Values come back as written: a comma list is not split, and a slash in a key is kept.
    setIni("[net]\na=1\nids=1,2,3\nsub/k=v\n[other]\nb=2\n[\xe7\xbd\x91]\n\xe9\x94\xae=1\n");
    EXPECT_EQ(utility->getTestIniInfo("net"),
              (QVariantMap{{"a", "1"}, {"ids", "1,2,3"}, {"sub/k", "v"}}));
    EXPECT_EQ(utility->getTestIniInfo(QString::fromUtf8("\xe7\xbd\x91")),
              (QVariantMap{{QString::fromUtf8("\xe9\x94\xae"), "1"}}));
    // An unknown group and a missing file both give an empty map.
    EXPECT_EQ(utility->getTestIniInfo("nope"), QVariantMap());
    kzutility::testing::setTestConfigFilePath((dir.path() + "/missing.ini").toStdWString());
    EXPECT_EQ(utility->getTestIniInfo("net"), QVariantMap());
}

// The app asks the Utility object of its entry's root for the file, by name.
TEST_F(TestIniTest, TheAppReadsItThroughTheEntrysUtility) {
    // The file is set before init. The root that testIniAllInfo goes through exists only after
    // createCefWeb.
    setIni("[net]\na=1\n");
    ASSERT_TRUE(app()->init(false));
    app()->createCefWeb(QStringLiteral("https://channel.example/"));
    ASSERT_NE(app()->root(), nullptr);
    EXPECT_EQ(app()->testIniAllInfo(), R"({"net":"{\"a\":\"1\"}"})");
}

struct CapabilityCase {
    const char* name;
    const char* xml;  // null: no file
    bool dx11;
    bool dx9;
    const char* line;  // of Direct3D 11
};

TEST_F(UtilityTest, GraphicsCapabilityFromTheCheckersFile) {
    LumoUtilityApi* utility = start();
    // This uses the base fixture, so it makes its own folder and points the mainframe path at it;
    // dxchecker.xml is looked for there.
    QTemporaryDir dir;
    kzutility::testing::setMainframePath(dir.path().toStdWString());
    // clang-format off
    const CapabilityCase rows[] = {
        {"no file", nullptr, true, true, "error, reader not valid"},
        {"a broken file", "<dxchecker><d3d11>", true, true, "error, reader not valid"},
        {"support does not count",
         "<dxchecker><d3d11><sharedHandle>1</sharedHandle><shaderYUV>0</shaderYUV><support>0</support><forceDisable>0</forceDisable></d3d11></dxchecker>",
         true, true, "isDX11Supported=1, sharedHandle=1, shaderYUV=0, support=0, forceDisable=0"},
        {"forced off",
         "<dxchecker><d3d11><sharedHandle>1</sharedHandle><support>1</support><forceDisable>1</forceDisable></d3d11></dxchecker>",
         false, true, "isDX11Supported=0, sharedHandle=1, shaderYUV=0, support=1, forceDisable=1"},
        {"no sharedHandle counts as 1",
         "<dxchecker><d3d11><forceDisable>0</forceDisable></d3d11></dxchecker>",
         true, true, "isDX11Supported=1, sharedHandle=1, shaderYUV=0, support=0, forceDisable=0"},
        {"text that is no number counts as 0",
         "<dxchecker><d3d11><sharedHandle>abc</sharedHandle></d3d11><d3d9><sharedHandle>0</sharedHandle></d3d9></dxchecker>",
         false, false, "isDX11Supported=0, sharedHandle=0, shaderYUV=0, support=0, forceDisable=0"},
        {"Direct3D 9 has its own element",
         "<dxchecker><d3d11><sharedHandle>7</sharedHandle></d3d11><d3d9><forceDisable>2</forceDisable></d3d9></dxchecker>",
         true, false, "isDX11Supported=1, sharedHandle=7, shaderYUV=0, support=0, forceDisable=0"},
    };
    // clang-format on
    for (const CapabilityCase& row : rows) {
        // Across the rows, a result is false exactly when that element's sharedHandle reads 0 or
        // its forceDisable is nonzero. A missing or unparsable file, a missing sharedHandle and
        // the support value all leave it true.
        SCOPED_TRACE(row.name);
        // Removing the file first keeps an earlier row's file from answering for a no-file row.
        QFile::remove(dir.path() + "/dxchecker.xml");
        if (row.xml)
            writeBytes(dir.path() + "/dxchecker.xml", row.xml);
        // Cleared so the two checks below leave exactly one log line each.
        kzbase::testing::clearLog();
        EXPECT_EQ(utility->isDX11Supported(), row.dx11);
        EXPECT_EQ(utility->isDX9Supported(), row.dx9);
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].textUtf8(), row.line);
        EXPECT_EQ(lines[0].tag, "RazaRuzizid");
        EXPECT_EQ(lines[0].function, "LumoUtilityApi::isDX11Supported");
        EXPECT_EQ(lines[1].function, "LumoUtilityApi::isDX9Supported");
        if (row.xml && std::string(row.line).rfind("isDX", 0) == 0) {
            EXPECT_EQ(lines[1].textUtf8().rfind("isDX9Supported=", 0), 0u);
        }
    }
}

}  // namespace
