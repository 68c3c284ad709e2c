// Every check that keeps a page's path inside one of the client's folders, over one
// folder with links that lead inside, outside and nowhere: each check answers where the
// call lands, and nothing outside the folder ever changes.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "kzutility/testing.h"
#include "lumocefcore/testing.h"
#include "roomweb/pages/lumoroot.h"
#include "roomweb/pages/tests/utilityfixture.h"
#include "roomweb/pages/windowsapi.h"
#include "tests/support/linkedfolder.h"
#include "win32/testing.h"

namespace {

// The folder with links is the application-data folder of the profile writes (fixed for
// the process, see windowsapi_tests.cpp) and, for this test, also the client's temporary,
// log and cache folders: every check guards the same folder. The desktop is small and
// plain, for the captures.
class PathChecks : public UtilityTest {
protected:
    PathChecks() {
        win32::testing::setShellFolder(CSIDL_APPDATA, (base.path() + "/roaming").toStdWString());
        kzutility::testing::setTempPath(folder.inside().toStdWString());
        kzutility::testing::setLogPath(folder.inside().toStdWString());
        kzutility::testing::setCachePath(folder.inside().toStdWString());
        win32::testing::setFakeProcesses(true);
        win32::testing::setDesktop(RECT{0, 0, 8, 8}, std::vector<uint32_t>(64, 0x00102030));
        utility = start();
        profiles = new WindowsApi(root.get());
    }
    ~PathChecks() override {
        QDir(folder.inside()).removeRecursively();
        QDir().mkpath(folder.inside());
    }

    QTemporaryDir base;
    SystemTempFolder systemTemp{base.path() + "/systemp"};
    LinkedFolder folder{WindowsApi(nullptr).appdataPath(), base.path() + "/outside"};
    LumoUtilityApi* utility = nullptr;
    WindowsApi* profiles = nullptr;
    std::unique_ptr<LumoRoot> lumoRoot = std::make_unique<LumoRoot>();
};

// Each check, answering whether the page's call went through.
struct Check {
    char letter;
    const char* name;
    std::function<bool(const QString&)> call;
};

TEST_F(PathChecks, EachCheckAnswersWhereTheCallLands) {
    ASSERT_FALSE(folder.inside().isEmpty());
    const Check checks[] = {
        {'R', "readBinaryFile",
         [this](const QString& p) { return !utility->readBinaryFile(p).isEmpty(); }},
        {'W', "writeBinaryFile",
         [this](const QString& p) { return utility->writeBinaryFile(p, "page", "w"); }},
        {'D', "deleteFile", [this](const QString& p) { return utility->deleteFile(p); }},
        {'A', "deleteFileOrDirectory",
         [this](const QString& p) { return utility->deleteFileOrDirectory(p); }},
        {'P', "writePrivateProfileString",
         [this](const QString& p) {
             return profiles->writePrivateProfileString("s", "k", "v", p);
         }},
        {'M', "mapLocalResource",
         [this](const QString& p) {
             lumocefcore::testing::reset();
             lumoRoot->mapLocalResource(p, "https://res.example/");
             return !lumocefcore::testing::coreCalls().isEmpty();
         }},
        {'F', "feedBack",
         [this](const QString& p) {
             win32::testing::clearStartedProcesses();
             lumoRoot->feedBack({p}, QString());
             return !win32::testing::startedProcesses().empty();
         }},
        {'C', "areaCapture",
         [this](const QString& p) {
             return utility->areaCapture(0, 0, 4, 4, p).value("ret").toBool();
         }},
    };
    const QString inside = folder.inside();
    const QString otherCase =
        QFileInfo(inside).path() + '/' + QFileInfo(inside).fileName().toUpper();
    ASSERT_FALSE(QFileInfo::exists(otherCase));
    // The letters of the checks that let the call through.
    // clang-format off
    const struct { const char* name; QString path; const char* through; } rows[] = {
        {"a file",                           folder.path("sub/f"),           "RWDAPMFC"},
        {"mixed separators",                 inside + "\\sub/f",             "RWDAPMFC"},
        {"through a link that stays inside", folder.path("in/f"),            "RWDAPMFC"},
        {"a link that stays inside",         folder.path("in"),              "MF"},
        {"through a link to outside",        folder.path("out/f"),           ""},
        {"a climb after a link to outside",  folder.path("out/../outside/f"), "WPC"},
        {"a link to a file outside",         folder.path("outfile"),         ""},
        {"a link that leads nowhere",        folder.path("dead"),            ""},
        {"a zero after a name",              folder.path("sub/f") + QChar(0), ""},
        {"a zero for the name",              folder.path("") + QChar(0),     ""},
        {"a zero before a climb",            folder.path("out") + QChar(0) + "\\..\\sub\\f", ""},
        {"the folder",                       inside,                         "MF"},
        {"the folder through a dot",         folder.path("."),               "MF"},
        {"the folder in other letters",      otherCase + "/sub/f",           ""},
        {"a plain name inside",              "sub",                          "F"},
        {"a plain name that is a link leading out", "outfile",               ""},
    };
    // clang-format on
    for (const auto& row : rows) {
        for (const Check& check : checks) {
            SCOPED_TRACE(std::string(row.name) + ", " + check.name);
            ASSERT_TRUE(folder.build());
            const QStringList before = folder.outsideState();
            EXPECT_EQ(check.call(row.path), QByteArray(row.through).contains(check.letter));
            EXPECT_EQ(folder.outsideState(), before);
            EXPECT_TRUE(QFileInfo(inside).isDir()) << "the folder stays";
            EXPECT_FALSE(QFileInfo::exists(otherCase));
        }
    }
}

}  // namespace
