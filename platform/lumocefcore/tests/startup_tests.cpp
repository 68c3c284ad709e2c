/*
 * Tests of the core's init answers, browser lookup by id, and the single reset that undoes every
 * control and record the library offers. The reset test sets each control and makes each kind of
 * record. It then calls lt::reset once and checks that every one is back at its start.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "lumocefcore/coreapp.h"
#include "lumocefcore/crashhelper.h"
#include "lumocefcore/reports.h"
#include "lumocefcore/resourcefetcher.h"
#include "lumocefcore/unzip.h"
#include "lumocefcore/window.h"
#include "lumocefcore/testing.h"
#include "platform/archive.h"
#include "win32/testing.h"

namespace lt = lumocefcore::testing;

namespace {

// Without --type the process counts as the browser process and init gives -1. A renderer gives 0,
// and a result set by a test wins over both.
TEST(CoreApp, InitAnswersByProcessTypeAndKeepsTheOptions) {
    LumoCefAppOptions options;
    options.userAgent = QStringLiteral("ua");
    win32::testing::setCommandLine(L"client.exe");
    EXPECT_EQ(LumoCefCoreApp::getInstance()->init(options), -1);
    win32::testing::setCommandLine(L"client.exe --type=renderer");
    EXPECT_EQ(LumoCefCoreApp::getInstance()->init(options), 0);
    lt::setInitResult(7);
    EXPECT_EQ(LumoCefCoreApp::getInstance()->init(options), 7);
    LumoCefAppOptions kept;
    // initOptions copies the options the last init was given and returns whether there were any.
    ASSERT_TRUE(lt::initOptions(&kept));
    EXPECT_EQ(kept.userAgent, "ua");
}

TEST(CoreApp, BrowsersAreFoundByTheirIdWhileTheyLive) {
    LumoCefCoreApp* core = LumoCefCoreApp::getInstance();
    QSignalSpy created(core, &LumoCefCoreApp::browserCreated);
    auto browser = lt::createBrowser(BrowserWindowOptions());
    const int id = browser->cefId();
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.at(0).at(0).toInt(), id);
    EXPECT_EQ(core->getBrowserByCefId(id), browser.data());
    // Dropping the last reference destroys the browser, and it leaves the core's lookup at once,
    // without draining events.
    browser.reset();
    EXPECT_EQ(core->getBrowserByCefId(id), nullptr);
}

// Everything a test can set is undone by the one reset, which the test programs' main runs
// after every test.
TEST(LumocefcoreReset, RestoresEveryControlAndRecord) {
    // A delegate that claims every dialog; setting it records a call, which reset must clear.
    class Delegate final : public client::FileDialogDelegate {
        bool onFileDialog(client::CefBrowserRef*, int, const std::u16string&, const std::u16string&,
                          const std::vector<std::u16string>&,
                          client::FileDialogCallback*) override {
            return true;
        }
    } delegate;
    LumoCefCoreApp* core = LumoCefCoreApp::getInstance();
    core->setFileDailogDelegate(&delegate);
    core->appendCmdArg(QStringLiteral("--x"));
    core->mapLocalResource(QStringLiteral(":/a/"), QStringLiteral("https://a/"));
    core->init(LumoCefAppOptions());
    core->setMsgLoopFunc([] {});
    lt::setDebugPort(9222);
    lt::setConfigValue("302", 1);
    lt::setInitResult(7);
    lt::setDpi(144, 144, 96);
    lt::CrashControls crash;
    crash.disableGpu = true;
    lt::setCrashControls(crash);
    CrashReportHelper::CrashUtil::testCrashFile("a", "b");
    LumoCefPerformReport::getInstance()->setHasCommonInfo(true);
    LumoCefPerformReport::getInstance()->startReportSDK("app", "1", "", 5);
    LumoCefPerformReport::getInstance()->reportByPCSdkEx("e");
    // Switches to the OSR host's id range; after reset, new ids fall below 2^30 again.
    core->setWinIdGeneratorModeAndParam(true, true, 1);
    lt::setAnnounceBrowsers(true);
    lt::setPopupCreationFails(true);
    // This call fails and is only logged; the next call makes a pop-up that the core keeps.
    core->createPopupBrowser(BrowserWindowOptions());
    lt::setPopupCreationFails(false);
    // The core alone holds this pop-up, and the QPointer shows whether reset let go of it.
    QPointer<LumoCefBrowser> kept = core->createPopupBrowser(BrowserWindowOptions()).data();
    const HWND keptWindow = kept->window()->hwnd();
    kept->window()->flashTaskbar();
    lt::setCachedResource("https://h/a.png", "/c/a.png");
    lt::setFetchedResource("http://h/r", "/c/r");
    RemoteResourceFetcher::getInstance().getLocalPath("http://h/r");
    lt::setUnZipWorks(false);
    client::UnZipToDisk(L"/t/a.zip", L"/t/a");

    lt::reset();

    // The kept pop-up's flashTaskbar was logged under its window handle, and that log is now
    // empty.
    EXPECT_TRUE(lt::windowCalls(keptWindow).isEmpty());
    EXPECT_EQ(core->fileDialogDelegate(), nullptr);
    EXPECT_TRUE(lt::coreCalls().isEmpty());
    EXPECT_TRUE(lt::cmdArgs().isEmpty());
    EXPECT_TRUE(lt::mappedResources().isEmpty());
    EXPECT_FALSE(lt::initOptions(nullptr));
    EXPECT_EQ(lt::messageLoopFunc(), nullptr);
    EXPECT_EQ(core->debugPort(), 0);
    EXPECT_EQ(core->configValue("302"), 0);
    EXPECT_EQ(minilib::DPI::instance()->x, 96);
    // With crash controls back at their defaults, this answers false, and its call is the only one
    // logged since reset.
    EXPECT_FALSE(CrashReportHelper::CrashUtil::disableGPUByDllCrash("k", "n", 1));
    EXPECT_EQ(lt::crashCalls().size(), 1) << "only the call just made";
    EXPECT_FALSE(LumoCefPerformReport::getInstance()->isHasCommonInfo());
    EXPECT_TRUE(lt::sentReports().isEmpty());
    LumoCefPerformReport::getInstance()->reportByPCSdkEx("f");
    ASSERT_EQ(lt::sentReports().size(), 1);
    // The uid 5 given before reset is gone, so the report starts from a fresh ReportFields.
    EXPECT_EQ(lt::sentReports()[0].uid, 0u) << "the report started anew";
    win32::testing::setCommandLine(L"client.exe");
    // The init result set to 7 is forgotten, so a command line without --type gives -1 again.
    EXPECT_EQ(core->init(LumoCefAppOptions()), -1) << "the init answer is the default again";
    EXPECT_TRUE(kept.isNull()) << "the kept pop-up let go";
    auto browser = core->createPopupBrowser(BrowserWindowOptions());
    ASSERT_TRUE(browser) << "pop-ups are made again";
    EXPECT_LT(browser->windowId(), 1 << 30) << "the client process's ids again";
    // The spy is made after the pop-up, so only announcements that were posted and then delivered
    // by sendPostedEvents would show; none do.
    QSignalSpy created(core, &LumoCefCoreApp::browserCreated);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(created.isEmpty()) << "no announcements";
    EXPECT_EQ(core->urlToLocalResource("https://h/a.png"), "");
    EXPECT_EQ(RemoteResourceFetcher::getInstance().getLocalPath("http://h/r"), "");
    // The request made before reset was cleared, so only this call remains in the log.
    EXPECT_EQ(lt::fetcherRequests(), QStringList{"http://h/r"}) << "only the call just made";
    EXPECT_TRUE(lt::unZipCalls().isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(platform::archive::write(dir.path().toStdString() + "/a.zip", {{"a", "A"}}));
    EXPECT_TRUE(client::UnZipToDisk((dir.path() + "/a.zip").toStdWString(),
                                    (dir.path() + "/t").toStdWString()))
        << "extraction works again";
}

}  // namespace
