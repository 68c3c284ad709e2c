/*
 * Tests WindowsApi against the win32 fakes: how it registers itself as a property of its parent,
 * the application-data folder it keeps for the whole process, and profile-string writes and
 * section clears limited to files inside that folder, with their log lines. It also covers reading
 * and setting the system volume through audio interfaces that every call must release, with each
 * step made to fail in turn. A global environment fixes the folder before any test, and each test
 * then starts from an emptied folder. One test re-runs itself in a child process, so that the
 * folder lookup can fail from the very first call.
 */
#include <gtest/gtest.h>

#include <shlobj.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "roomweb/core/lumoutils.h"
#include "roomweb/pages/tests/childprocess.h"
#include "roomweb/pages/windowsapi.h"
#include "tests/support/logcapture.h"
#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

// WindowsApi keeps its first application-data folder for the rest of the process, so the
// whole program gets one, fixed before the first test (outside a child process, which
// finds its own).
QTemporaryDir& appDataDir() {
    // A function-local static: the directory is made on first use and removed only when the
    // process exits, so its path stays the same for every test.
    static QTemporaryDir dir;
    return dir;
}

QString appData() {
    return appDataDir().path();
}

class AppDataEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (isChildProcess())
            return;
        // The shell fake answers the temporary folder, and one WindowsApi asks for it at once, so
        // that folder becomes the one kept for the process.
        wt::setShellFolder(CSIDL_APPDATA, appData().toStdWString());
        QObject owner;
        WindowsApi(&owner).appdataPath();
    }
};

// Registered during static initialisation; gtest takes ownership of the environment and runs its
// SetUp before the first test.
const auto* const g_appDataEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppDataEnvironment);

class WindowsApiTest : public ::testing::Test {
protected:
    // The folder is emptied and made again rather than replaced, since its path must not change
    // within the process.
    WindowsApiTest() {
        QDir(appData()).removeRecursively();
        QDir().mkpath(appData());
    }

    // Joins with '/', the form the log lines are compared in; for example, file("a/b/") is
    // appData() + "/a/b/".
    static QString file(const QString& relative) { return appData() + QLatin1Char('/') + relative; }
    static QByteArray content(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    QObject root;
    // Owned by root, which deletes it; it is declared after root so its parent exists first.
    WindowsApi* api = new WindowsApi(&root);
    LogCapture log;
};

// The api names itself "WindowsApi" and sets itself as a property of that name on its parent,
// which is how appDataPathFromWindowsApi finds it from a sibling.
TEST_F(WindowsApiTest, IsTheRootsPropertyAndAnswersTheFolderToItsSiblings) {
    EXPECT_EQ(api->objectName(), "WindowsApi");
    EXPECT_EQ(root.property("WindowsApi").value<QObject*>(), api);
    QObject sibling(&root);
    EXPECT_EQ(appDataPathFromWindowsApi(&sibling), appData());
}

// Once found, the folder ignores later shell-folder answers and failing lookups, even for a new
// WindowsApi without a parent.
TEST_F(WindowsApiTest, TheFolderIsFixedForTheProcess) {
    EXPECT_EQ(api->appdataPath(), appData());
    wt::setShellFolder(CSIDL_APPDATA, L"/tmp/elsewhere");
    EXPECT_EQ(api->appdataPath(), appData());
    wt::failShellFolders(true);
    EXPECT_EQ(WindowsApi(nullptr).appdataPath(), appData());
}

// The name uses backslashes; the folder a\b is made before the write, and "result=0" logs that
// once, since the second write finds it made. An empty value still writes the key as "k2=", and
// "." and ".." are resolved, so x/./y/../z.ini lands at x/z.ini.
TEST_F(WindowsApiTest, WritingMakesTheMissingFoldersFirst) {
    const QString name = appData() + QStringLiteral("\\a\\b\\c.ini");
    EXPECT_TRUE(api->writePrivateProfileString("s", "k", "v", name));
    EXPECT_EQ(content(file("a/b/c.ini")), "[s]\r\nk=v\r\n");
    EXPECT_TRUE(log.contains("result=0, path=" + file("a/b/").toStdString()));
    EXPECT_TRUE(api->writePrivateProfileString("s", "k2", "", name));
    EXPECT_EQ(content(file("a/b/c.ini")), "[s]\r\nk=v\r\nk2=\r\n");
    EXPECT_EQ(log.find("result=").size(), 1u) << "the folder is made once";
    EXPECT_TRUE(api->writePrivateProfileString("s", "k", "v", file("x/./y/../z.ini")));
    EXPECT_EQ(content(file("x/z.ini")), "[s]\r\nk=v\r\n");
}

// An empty section or key name refuses the write without creating the file or logging anything,
// while clearing with an empty section logs ret=0 and error 87.
TEST_F(WindowsApiTest, EmptyNamesWriteNothing) {
    EXPECT_FALSE(api->writePrivateProfileString("", "k", "v", file("e.ini")));
    EXPECT_FALSE(api->writePrivateProfileString("s", "", "v", file("e.ini")));
    EXPECT_FALSE(QFile::exists(file("e.ini")));
    EXPECT_TRUE(log.lines().empty());
    // The file is made empty, so the clear fails on its empty section name and not on a missing
    // file.
    QFile(file("e.ini")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(api->clearPrivateProfileString("", file("e.ini")));
    EXPECT_TRUE(log.contains("clearPrivateProfileString, ret=0, error=87, appName=, fileName="));
}

// A page names the file: only files inside the application-data folder are written.
TEST_F(WindowsApiTest, FilesOutsideTheAppDataFolderAreRefused) {
    QTemporaryDir outside;
    struct Case {
        const char* name;
        QString fileName;
    };
    // clang-format off
    const Case cases[] = {
        {"another folder", outside.filePath("x.ini")},
        {"up and out", appData() + "/../x.ini"},
        {"down, then up and out", appData() + "\\a\\..\\..\\x.ini"},
        {"a sibling with the same start", appData() + "2/x.ini"},
        {"relative", "x.ini"},
        {"the folder itself", appData()},
        {"the folder with a separator", appData() + "/"},
        {"empty", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared for each case, so contains() matches only the lines this case
        // produced.
        kzbase::testing::clearLog();
        // Every case is refused with error 5 for both the write and the clear, and the log keeps
        // the file name exactly as given.
        EXPECT_FALSE(api->writePrivateProfileString("s", "k", "v", c.fileName));
        EXPECT_TRUE(log.contains(
            "writePrivateProfileString, error=5, appName=s, keyName=k, strValue=v, fileName=" +
            c.fileName.toStdString()));
        EXPECT_FALSE(api->clearPrivateProfileString("s", c.fileName));
        EXPECT_TRUE(log.contains("clearPrivateProfileString, ret=0, error=5, appName=s, fileName=" +
                                 c.fileName.toStdString()));
    }
    // Nothing reached the other folder, a sibling named like the folder plus "2", or the folder's
    // parent.
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    EXPECT_FALSE(QFile::exists(appData() + "2"));
    EXPECT_FALSE(QFile::exists(QFileInfo(appData()).dir().filePath("x.ini")));
}

// A plain file where a folder is needed makes the folder step log result=3 and the write fail with
// error 3; a folder where the file should be is refused with error 5, and the last log line is
// tagged LumoUtilityApi.
TEST_F(WindowsApiTest, FailuresAreAnswersWithTheirLogLines) {
    QFile(file("plain")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(api->writePrivateProfileString("s", "k", "v", file("plain/sub/x.ini")));
    EXPECT_TRUE(log.contains("result=3, path=" + file("plain/sub/").toStdString()));
    EXPECT_TRUE(log.contains("error=3"));

    QDir().mkpath(file("folder.ini"));
    EXPECT_FALSE(api->writePrivateProfileString("s", "k", "v", file("folder.ini")));
    EXPECT_TRUE(
        log.contains("writePrivateProfileString, error=5, appName=s, keyName=k, "
                     "strValue=v, fileName=" +
                     file("folder.ini").toStdString()));
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().tag, "LumoUtilityApi");
}

// Clearing removes section [s] with all its keys and keeps [a]; success logs ret=1 and error=0.
TEST_F(WindowsApiTest, ClearingDeletesTheSection) {
    QFile f(file("p.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[a]\r\nx=1\r\n[s]\r\nk=v\r\n");
    f.close();
    EXPECT_TRUE(api->clearPrivateProfileString("s", file("p.ini")));
    EXPECT_EQ(content(file("p.ini")), "[a]\r\nx=1\r\n");
    EXPECT_TRUE(log.contains("clearPrivateProfileString, ret=1, error=0, appName=s, fileName=" +
                             file("p.ini").toStdString()));
}

TEST_F(WindowsApiTest, VolumeInPercentRoundedHalfUp) {
    struct Case {
        float scalar;
        int percent;
    };
    // clang-format off
    const Case cases[] = {
        {0.0f, 0}, {0.004f, 0}, {0.006f, 1}, {0.5f, 50}, {0.994f, 99}, {0.995f, 100}, {1.0f, 100},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scalar);
        wt::setAudioVolume(c.scalar);
        EXPECT_EQ(api->systemVolume(), c.percent);
        EXPECT_EQ(wt::liveAudioObjects(), 0) << "every interface released";
    }
    // Seven readings of five audio calls each give 35.
    EXPECT_EQ(wt::audioCalls().size(), 5u * 7u)
        << "enumerator, endpoint, volume, client and the read, each time";
}

// Levels 0 to 100 set the scalar to level / 100 and leave the mute alone; -1 mutes and -2 unmutes
// without changing the volume; -3 and 101 are refused before any audio call. Every case starts at
// 0.6 and muted.
TEST_F(WindowsApiTest, SetVolumeMuteOrUnmute) {
    struct Case {
        int level;
        bool answer;
        float volume;
        bool muted;
        const char* call;  // the last call on the fake, "" for none at all
    };
    // clang-format off
    const Case cases[] = {
        {-3, false, 0.6f, true, ""},
        {-2, true, 0.6f, false, "SetMute 0"},
        {-1, true, 0.6f, true, "SetMute 1"},
        {0, true, 0.0f, true, "SetMasterVolumeLevelScalar 0"},
        {50, true, 0.5f, true, "SetMasterVolumeLevelScalar 0.5"},
        {100, true, 1.0f, true, "SetMasterVolumeLevelScalar 1"},
        {101, false, 0.6f, true, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        wt::setAudioVolume(0.6f);
        wt::setAudioMuted(true);
        const size_t before = wt::audioCalls().size();
        EXPECT_EQ(api->setSystemVolum(c.level), c.answer);
        EXPECT_FLOAT_EQ(wt::audioVolume(), c.volume);
        EXPECT_EQ(wt::audioMuted(), c.muted);
        const auto calls = wt::audioCalls();
        // The last call is compared only when this case made one; otherwise the expected call is
        // "".
        EXPECT_EQ(calls.size() > before ? calls.back() : std::string(), c.call);
        EXPECT_EQ(wt::liveAudioObjects(), 0);
    }
}

// One audio step made to fail, with which of the three operations still succeed when it does.
struct FailingStep {
    const char* name;
    wt::AudioStep step;
    bool read;   // systemVolume still answers
    bool level;  // setSystemVolum(50) still succeeds
    bool mute;   // setSystemVolum(-1) still succeeds
};

class WindowsApiAudioFailure : public WindowsApiTest,
                               public ::testing::WithParamInterface<FailingStep> {};

// Without a setAudioVolume call the fake reads 0.6, so a working read gives 60. A failure while
// creating the enumerator, the endpoint or either interface fails all three operations; a failing
// GetVolume, SetVolume or SetMute fails only the operation that uses it.
TEST_P(WindowsApiAudioFailure, EveryStepCanFailTheCall) {
    const FailingStep& c = GetParam();
    wt::failAudioStep(c.step);
    EXPECT_EQ(api->systemVolume(), c.read ? 60 : -1);
    EXPECT_EQ(api->setSystemVolum(50), c.level);
    // A failed level call leaves the volume at 0.6.
    EXPECT_FLOAT_EQ(wt::audioVolume(), c.level ? 0.5f : 0.6f);
    EXPECT_EQ(api->setSystemVolum(-1), c.mute);
    EXPECT_EQ(wt::audioMuted(), c.mute);
    EXPECT_EQ(wt::liveAudioObjects(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Steps, WindowsApiAudioFailure, ::testing::Values(
    FailingStep{"CreateEnumerator", wt::AudioStep::CreateEnumerator, false, false, false},
    FailingStep{"DefaultEndpoint", wt::AudioStep::DefaultEndpoint, false, false, false},
    FailingStep{"ActivateVolume", wt::AudioStep::ActivateVolume, false, false, false},
    FailingStep{"ActivateClient", wt::AudioStep::ActivateClient, false, false, false},
    FailingStep{"GetVolume", wt::AudioStep::GetVolume, false, true, true},
    FailingStep{"SetVolume", wt::AudioStep::SetVolume, true, false, true},
    FailingStep{"SetMute", wt::AudioStep::SetMute, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// In a process of its own, whose folder is never found: the answer is "", and no file is
// written anywhere.
TEST(WindowsApiWithoutAppData, Child) {
    // Skipped in a normal run; RefusesEveryFile starts this test by name in a child process.
    if (!isChildProcess())
        GTEST_SKIP() << "runs in the child process of WindowsApiWithoutAppData.RefusesEveryFile";
    // Every lookup fails from the first call, so no folder is kept, and with none the answer is
    // "".
    wt::failShellFolders(true);
    QObject root;
    WindowsApi api(&root);
    EXPECT_EQ(api.appdataPath(), "");
    // childValue() is the temporary folder the parent passed; writing there is refused, as is the
    // rooted "/x.ini".
    EXPECT_FALSE(api.writePrivateProfileString("s", "k", "v", childValue() + "/x.ini"));
    EXPECT_FALSE(api.writePrivateProfileString("s", "k", "v", "/x.ini"));
    // With lookups working again the next call finds the real folder, so a failed lookup is never
    // kept.
    wt::failShellFolders(false);
    EXPECT_EQ(api.appdataPath(), QString::fromStdWString([] {
                  wchar_t path[MAX_PATH] = {};
                  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path);
                  return std::wstring(path);
              }()))
        << "found on a later call";
}

// The child passes only if it exits with 0, its output shows exactly one passed test, and the
// folder handed to it is still empty.
TEST(WindowsApiWithoutAppData, RefusesEveryFile) {
    QTemporaryDir dir;
    QProcess child;
    startChild(child, QStringLiteral("WindowsApiWithoutAppData.Child"), dir.path());
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    EXPECT_TRUE(child.readAllStandardOutput().contains("[  PASSED  ] 1 test"));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

}  // namespace
