#include <gtest/gtest.h>

#include <QSignalSpy>

#include "lumocefcore/coreapp.h"
#include "lumocefcore/testing.h"
#include "win32/testing.h"

namespace lt = lumocefcore::testing;

namespace {

TEST(CoreApp, InitAnswersByProcessTypeAndKeepsTheOptions) {
    lt::reset();
    LumoCefAppOptions options;
    options.userAgent = QStringLiteral("ua");
    win32::testing::setCommandLine(L"client.exe");
    EXPECT_EQ(LumoCefCoreApp::getInstance()->init(options), -1);
    win32::testing::setCommandLine(L"client.exe --type=renderer");
    EXPECT_EQ(LumoCefCoreApp::getInstance()->init(options), 0);
    lt::setInitResult(7);
    EXPECT_EQ(LumoCefCoreApp::getInstance()->init(options), 7);
    LumoCefAppOptions kept;
    ASSERT_TRUE(lt::initOptions(&kept));
    EXPECT_EQ(kept.userAgent, "ua");
    win32::testing::setCommandLine(L"");
    lt::reset();
    EXPECT_FALSE(lt::initOptions(nullptr));
}

TEST(CoreApp, BrowsersAreFoundByTheirIdWhileTheyLive) {
    LumoCefCoreApp* core = LumoCefCoreApp::getInstance();
    QSignalSpy created(core, &LumoCefCoreApp::browserCreated);
    auto browser = lt::createBrowser(BrowserWindowOptions());
    const int id = browser->cefId();
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.at(0).at(0).toInt(), id);
    EXPECT_EQ(core->getBrowserByCefId(id), browser.data());
    browser.reset();
    EXPECT_EQ(core->getBrowserByCefId(id), nullptr);
}

}  // namespace
