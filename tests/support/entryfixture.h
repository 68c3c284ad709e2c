// A stand-in client ready for channel entries: the entry's services, the two shared
// memories of this process (written as the client writes them), a crash reporter that
// records what it is told (found in the client's folder), the library placed in a folder
// of its own (for "h5.ini"), and no proxy or channel id in the environment.
#pragma once

#include <windows.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "client/testing.h"
#include "lumocefcore/browser.h"
#include "lumocefutils/testing.h"
#include "tests/support/appfixture.h"

// Calls the crash reporter received, as "Name(arg,arg)".
std::vector<std::string> crashCalls();
void clearCrashCalls();

// The channel page that the library falls back on.
inline const QString kChannelPage = QStringLiteral("https://channel.lumo.example/");

class EntryTest : public AppTest {
protected:
    EntryTest() {
        qunsetenv("PROXY");
        qunsetenv("JOIN_CHANNEL_SID");
        // The crash reporter is found in the client's folder: the tests' own. (Without it the
        // reporter is looked for beside the program, which the library's folder below
        // stands in for, and is never found.)
        qputenv("APPLICATION_ROOT_PATH", QCoreApplication::applicationDirPath().toUtf8());
        static int anchor;
        module = win32::testing::moduleOf(&anchor);
        RoomwebApp::setModuleHandle(module);
        QDir().mkpath(dir.path() + "/component/131330");
        win32::testing::overrideModuleFileName(
            module, (dir.path() + "/component/131330/libroomweb.so").toStdString());
    }
    ~EntryTest() override {
        RoomwebApp::destroy();
        RoomwebApp::setModuleHandle(nullptr);
        qunsetenv("PROXY");
        qunsetenv("JOIN_CHANNEL_SID");
        qunsetenv("APPLICATION_ROOT_PATH");
    }

    // The first entry of the process (init runs one).
    void enter() { ASSERT_TRUE(app()->init(false)); }
    void setCommandLine(const std::wstring& line) { win32::testing::setCommandLine(line); }
    void use302() {
        qputenv("PROXY", "DIRECT");
        lumocefcore::testing::setConfigValue("302", 0);
    }
    void writeIni(const QString& relativePath, const QString& mainUrl) {
        QFile f(dir.path() + "/component/" + relativePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[cfg]\nmainurl=" + mainUrl + "\n").toUtf8());
    }
    QString mainUrl() {
        auto browser = app()->mainBrowser();
        return browser ? browser->url() : QStringLiteral("<none>");
    }
    // Runs the GUI thread's events until `done` or 5 s have passed.
    template <typename F>
    bool waitFor(F done) {
        return QTest::qWaitFor(done, 5000);
    }

    client::testing::EntryServices services = client::testing::installEntryServices();
    QTemporaryDir dir;
    HMODULE module = nullptr;
};

// The memories exist before the app looks for them, as the client makes them before it
// enters the channel.
class EntryWithMemoriesTest : public EntryTest {
protected:
    client::testing::EntrySharedMemories memories{GetCurrentProcessId()};
};
