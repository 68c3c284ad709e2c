// The Utility object's shape as pages see it, and its thin members.
#include <gtest/gtest.h>

#include <windows.h>

#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>
#include <cmath>

#include "gexfw/testing.h"
#include "kzutility/testing.h"
#include "roomweb/channel/base/userdisplay.h"
#include "roomweb/pages/lumoroot.h"
#include "roomweb/pages/tests/utilityfixture.h"
#include "win32/testing.h"

namespace ct = client::testing;

namespace {

// The members in meta-object order, their signatures as moc normalises them (quint32
// is uint, qreal double).
// clang-format off
const char* const kMembers[] = {
    "userInfoArrived(uint,QString)",
    "imgUplaodDone(uint,QString)",
    "folderSelected(QString)",
    "registerSettingTagChanged(QString)",
    "hotkeyActivated(uint,uint)",
    "_on_saveAsImgDownload_done(bool)",
    "_on_downloadDone(bool)",
    "on_uploadResponse(bool)",
    "onSettingConfigChanged()",
    "onSettingConfigChangedEx(QString)",
    "on_screenCaptureSuccess()",
    "on_screenCaptureFailed()",
    "on_screenCaptureCancel()",
    "openLink(QString,bool)",
    "openUrl(QString,bool)",
    "openGlimmerdomeTab(QString)",
    "openFashionShowWeb(QString)",
    "saveAsImage(QString,QString)",
    "getFileData(QString)",
    "getMessageNickColor(double,bool)",
    "getLianghaoData(uint)",
    "copyToClipBoard(QVariantMap)",
    "getVipPrettyNumInfo(uint)",
    "joinTemplateWithData(QString)",
    "getSubChannelUserCount()",
    "getFromId()",
    "getCurrentSubChannelId()",
    "getLumoNumber(double)",
    "isModuleLoaded(QString)",
    "componentDataPath(QString)",
    "isAuthGameChannel()",
    "registerTagChangeNotify(QString)",
    "kzSettingTagValue(QString,QString,QString)",
    "kzSettingSetTagValue(QString,QString,QString)",
    "downloadFile(QString)",
    "isVipSignFace(QString)",
    "lmrFormatNinePatchsImgProcess(QString)",
    "showUserInfoFrame(double)",
    "stdToUtf8(QString)",
    "getMac()",
    "getFilterMsg(QString)",
    "copyTextToClipboard(QString)",
    "readFromClipBoard()",
    "queryUsersInfosByWebDb(QVariantList,bool,QVariantList)",
    "Copy(QString)",
    "getQuarnVersion()",
    "getQuarnName()",
    "openSharedDialog(QString)",
    "debusCall(QString,QString,QString,QVariantList)",
    "openVipClientWindow()",
    "checkLocalPath(QString,bool)",
    "openFolderDialog(QString,QString)",
    "getBusinessPath()",
    "mapRemoteRcUrlToLocalDir(QString)",
    "readFileData(QString)",
    "getFileList(QString)",
    "deleteFileOrDirectory(QString)",
    "processPic10(QString)",
    "handleExtraInfo(QString)",
    "uploadImage(QVariantMap)",
    "getSystemInfo()",
    "sendAntiReportReq()",
    "uploadFile(QString,QString,QString)",
    "screenCapture(QString)",
    "areaCapture(int,int,int,int,QString)",
    "areaCapture2(int,int,int,int)",
    "openMessageBox(QString,QString)",
    "openWaringBox(QString,QString)",
    "getLevelFromPoints(uint)",
    "getLevelIconIndeFromPoints(uint)",
    "getClientRect(uint)",
    "getAppPath(QString)",
    "readTextFile(QString)",
    "fsExists(QString)",
    "unzipFileToDisk(QString,QString)",
    "makeWaterMarkImage(QVariantMap)",
    "captureScreen()",
    "registerHotkey(uint,uint)",
    "removeHotkey(uint,uint)",
    "readBinaryFile(QString)",
    "writeBinaryFile(QString,QByteArray,QString)",
    "deleteFile(QString)",
    "curComVer(uint)",
    "getTestIniInfo(QString)",
    "getTestIniAllInfo()",
    "isDX9Supported()",
    "isDX11Supported()",
};
// clang-format on

TEST_F(UtilityTest, PagesSeeTheMembersInTheirOrderSignalsAndPrivateSlotsFirst) {
    // Own members start after methodOffset, which skips QObject's members. There are 87: indices 0
    // to 4 are signals, 5 to 12 private slots, and from 13 (openLink) onward invokable methods,
    // each with the signature given in kMembers.
    const QMetaObject& meta = LumoUtilityApi::staticMetaObject;
    EXPECT_STREQ(meta.className(), "LumoUtilityApi");
    const int own = meta.methodCount() - meta.methodOffset();
    ASSERT_EQ(own, 87);
    for (int i = 0; i < own; ++i) {
        SCOPED_TRACE(i);
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        EXPECT_EQ(method.methodSignature(), QByteArray(kMembers[i]));
        const QMetaMethod::MethodType kind = i < 5    ? QMetaMethod::Signal
                                             : i < 13 ? QMetaMethod::Slot
                                                      : QMetaMethod::Method;
        EXPECT_EQ(method.methodType(), kind);
        if (kind == QMetaMethod::Slot) {
            EXPECT_EQ(method.access(), QMetaMethod::Private);
        }
    }
    // propertyOffset skips objectName. The only own property, testiniPath, can be read but not
    // written.
    ASSERT_EQ(meta.propertyCount() - meta.propertyOffset(), 1);
    const QMetaProperty path = meta.property(meta.propertyOffset());
    EXPECT_STREQ(path.name(), "testiniPath");
    EXPECT_FALSE(path.isWritable());
}

TEST_F(UtilityTest, IsTheParentsPropertyUtility) {
    // make() builds the Utility under the root without an app.
    LumoUtilityApi* utility = make();
    EXPECT_EQ(utility->objectName(), "Utility");
    EXPECT_EQ(root->property("Utility").value<QObject*>(), utility);
    // The path is set after the object exists and still shows up, so the property reads the
    // configured path each time.
    kzutility::testing::setTestConfigFilePath(L"/lumo/test.ini");
    EXPECT_EQ(utility->property("testiniPath").toString(), "/lumo/test.ini");
}

struct LevelCase {
    uint32_t level;
    int icon;
};

TEST_F(UtilityTest, LevelIconIndexOfTheClientsLevel) {
    // Each level is stored under points 1000 + level, so every case has its own key. The level
    // comes back unchanged, and the icon index is -1 for level 0, 0 for 1, 2 for 3, 3 for 4 and 6
    // for 16.
    LumoUtilityApi* utility = start();
    // clang-format off
    const LevelCase cases[] = {
        {0, -1}, {1, 0}, {3, 2}, {4, 3}, {16, 6},
    };
    // clang-format on
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.level);
        services.levels->levels[1000 + c.level] = c.level;
        EXPECT_EQ(utility->getLevelFromPoints(1000 + c.level), c.level);
        EXPECT_EQ(utility->getLevelIconIndeFromPoints(1000 + c.level), c.icon);
    }
}

TEST_F(UtilityTest, ComponentVersionFromTheStoreWithoutAnApp) {
    LumoUtilityApi* utility = make();
    // 4294967295 is the largest uint32 value, answered while no component store is registered.
    EXPECT_EQ(utility->curComVer(7), 4294967295u) << "no component store";
    // Once the store is registered, version 131330 comes back without start(), so no app is
    // needed.
    entry.comStore->versions[7] = 131330;
    ct::setServiceInterface<IKZComStore>("com.lumo.comstore", entry.comStore);
    EXPECT_EQ(utility->curComVer(7), 131330u) << "asked of the component manager, no app needed";
}

struct FromIdCase {
    const wchar_t* text;  // null: no "FromId" set
    uint32_t fromId;
};

TEST_F(UtilityTest, FromIdIsADecimalNumberOrZero) {
    // Only plain decimal digits that fit in 32 bits are read. A letter, an empty or missing text,
    // a sign, a leading space or 4294967296 (one past the largest value) all give 0, while
    // 4294967295 is read.
    LumoUtilityApi* utility = start();
    // clang-format off
    const FromIdCase cases[] = {
        {L"123", 123}, {L"12a", 0}, {L"", 0}, {nullptr, 0}, {L"-5", 0}, {L"4294967295", 4294967295u},
        {L"4294967296", 0}, {L" 7", 0},
    };
    // clang-format on
    for (const FromIdCase& c : cases) {
        SCOPED_TRACE(c.text ? QString::fromWCharArray(c.text).toStdString() : "unset");
        // Cleared for each case, so the unset case really has no FromId.
        client.config->texts.clear();
        if (c.text)
            client.config->texts[L"FromId"] = c.text;
        EXPECT_EQ(utility->getFromId(), c.fromId);
    }
}

TEST_F(UtilityTest, ClientRectOfAWindowAndZerosForAnyOtherNumber) {
    // 0xDEAD is no window and 0 is none either; both give a map of zeros.
    LumoUtilityApi* utility = make();
    const QVariantMap zeros{{"left", 0}, {"top", 0}, {"right", 0}, {"bottom", 0}};
    EXPECT_EQ(utility->getClientRect(0xDEAD), zeros);
    EXPECT_EQ(utility->getClientRect(0), zeros);
    HWND window = CreateWindowExW(0, L"Static", L"w", 0, 10, 20, 300, 200, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The handle is passed as a 32-bit number, because the member takes a uint. The created window
    // reports its client area at 0,0 with size 300 by 200.
    const QVariantMap rect = utility->getClientRect(quint32(reinterpret_cast<uintptr_t>(window)));
    EXPECT_EQ(rect, (QVariantMap{{"left", 0}, {"top", 0}, {"right", 300}, {"bottom", 200}}));
    DestroyWindow(window);
}

TEST_F(UtilityTest, SystemInfoOfTheMachine) {
    LumoUtilityApi* utility = make();
    kzutility::testing::setCpu(L"Test CPU 9000", 12);
    // 16 GiB of memory is set, to be reported as "phys".
    win32::testing::setTotalPhysicalMemory(16ull << 30);
    const QVariantMap info = utility->getSystemInfo();
    EXPECT_EQ(info.value("cpuname").toString(), "Test CPU 9000");
    // The types are checked as well: "cpucore" is an unsigned int and "phys" an unsigned long
    // long.
    EXPECT_EQ(info.value("cpucore").userType(), int(QMetaType::UInt));
    EXPECT_EQ(info.value("cpucore").toUInt(), 12u);
    EXPECT_EQ(info.value("phys").userType(), int(QMetaType::ULongLong));
    EXPECT_EQ(info.value("phys").toULongLong(), 16ull << 30);
    // When the memory query fails, "phys" is 0.
    win32::testing::setMemoryStatusFails(true);
    EXPECT_EQ(utility->getSystemInfo().value("phys").toULongLong(), 0u);
}

TEST_F(UtilityTest, MachineAndClientTexts) {
    LumoUtilityApi* utility = make();
    kzutility::testing::setMacInfo("00-11-22-33-44-55");
    kzutility::testing::setBusinessPath(L"/lumo/business");
    EXPECT_EQ(utility->getMac(), "00-11-22-33-44-55");
    EXPECT_EQ(utility->getBusinessPath(), "/lumo/business");
    EXPECT_EQ(utility->getQuarnName(), "quarn2");
    EXPECT_EQ(utility->stdToUtf8("plain text"), "plain text");
    // The client's code page and UTF-8 share no multi-byte forms: such text is lost.
    EXPECT_NE(utility->stdToUtf8(QString::fromUtf8("中文")), QString::fromUtf8("中文"));
    // The test process has this module loaded; a name that is not loaded answers false.
    EXPECT_TRUE(utility->isModuleLoaded("lumoquarn2.dll"));
    EXPECT_FALSE(utility->isModuleLoaded("nothing-by-this-name.dll"));
}

TEST_F(UtilityTest, ThinCallsReachTheClient) {
    // start() gives the app, so each call reaches a client fake.
    LumoUtilityApi* utility = start();
    // The data path comes from the component store's table; a name it does not hold gives an empty
    // string.
    entry.comStore->dataPaths["lumo.games"] = L"/lumo/data/games/";
    ct::setServiceInterface<IKZComStore>("com.lumo.comstore", entry.comStore);
    EXPECT_EQ(utility->componentDataPath("lumo.games"), "/lumo/data/games/");
    EXPECT_EQ(utility->componentDataPath("other"), "");
    utility->showUserInfoFrame(50002.0);
    // A negative number is sent as 0, so 50002.0 and -3 give show(50002,0) and show(0,0).
    utility->showUserInfoFrame(-3);
    EXPECT_EQ(services.userInfoFrames->calls.calls(), (QStringList{"show(50002,0)", "show(0,0)"}));
    utility->sendAntiReportReq();
    EXPECT_EQ(services.antiReport->calls.calls(), QStringList{"sendReportRequest"});
    utility->openLink("lumo://channel/1", true);
    EXPECT_EQ(pages.linkHandler->calls.calls(), QStringList{"open(lumo://channel/1,true)"});
    // The current sub-channel id is the fixture's kSubSid.
    EXPECT_EQ(utility->getCurrentSubChannelId(), kSubSid);
}

// The Utility object as the app's channel entries make it: under the root object, with
// the root's version, and one set of setting-tag registrations however often the channel
// is entered.
TEST_F(UtilityTest, EachEntrysRootMakesOneUtility) {
    client.component->version = 133637;
    ASSERT_TRUE(app()->init(false));
    for (int entry = 0; entry < 3; ++entry) {
        SCOPED_TRACE(entry);
        // The second and third entries call initCefWeb before createCefWeb, as each channel entry
        // after the first does.
        if (entry > 0)
            app()->initCefWeb();
        app()->createCefWeb(QStringLiteral("https://channel.example/"));
        ASSERT_NE(app()->root(), nullptr);
        auto* utility = app()->root()->findChild<LumoUtilityApi*>("Utility");
        ASSERT_NE(utility, nullptr);
        EXPECT_EQ(utility->getQuarnVersion(), "2.10.5.0");
        // Each entry's root holds a Utility. The 13 setting-tag registrations and the single
        // receiver on the user-info query stay the same after re-entries, so nothing is registered
        // twice.
        EXPECT_EQ(gexfw::testing::tagRegistrations().size(), 13);
        EXPECT_EQ(services.userInfoQuery->receivers(), 1u);
    }
}

// Every member answers its default when the client cannot answer: without an app, and
// with an app whose client has no channel and none of the services asked.
class UtilityDefaults : public UtilityTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UtilityDefaults, MissingClientGivesTheDefaults) {
    // With true, start() is used and the five services are removed. With false, make() runs and no
    // app may exist. The answers below must be the same either way.
    LumoUtilityApi* utility = GetParam() ? start() : make();
    if (GetParam()) {
        for (const char* service :
             {"com.lumo.channelservice", "com.lumo.commonservice", "com.lumo.vipservice",
              "com.lumo.gamesmiliesservice", "com.lumo.comstore"}) {
            ct::removeService(service);
        }
    } else {
        ASSERT_FALSE(RoomwebApp::exists());
    }
    EXPECT_EQ(utility->getCurrentSubChannelId(), 0u);
    EXPECT_EQ(utility->getSubChannelUserCount(), 0u);
    EXPECT_EQ(utility->getLumoNumber(kMyUid), "");
    // The filter gives its input back unchanged when it cannot run.
    EXPECT_EQ(utility->getFilterMsg("x"), "x");
    EXPECT_FALSE(utility->isAuthGameChannel());
    EXPECT_EQ(utility->getLianghaoData(5), QVariantMap());
    EXPECT_EQ(utility->getVipPrettyNumInfo(5), (QVariantMap{{"code", -1}}));
    // The nick colour falls back to "#808080" for true and "#00425e" for false.
    EXPECT_EQ(utility->getMessageNickColor(kMyUid, true), "#808080");
    EXPECT_EQ(utility->getMessageNickColor(kMyUid, false), "#00425e");
    EXPECT_EQ(utility->getFileData("face"), "");
    EXPECT_EQ(utility->getFromId(), 0u);
    EXPECT_EQ(utility->getLevelFromPoints(100), 0u);
    EXPECT_EQ(utility->getLevelIconIndeFromPoints(100), -1);
    EXPECT_EQ(utility->componentDataPath("x"), "");
    EXPECT_EQ(utility->getQuarnVersion(), "");
    // Also answered with no component store: 4294967295, the largest uint32 value.
    EXPECT_EQ(utility->curComVer(7), 4294967295u);
    // These calls have nothing to answer, so the check is that none of them reaches a fake.
    utility->openLink("https://a.example/", true);
    utility->showUserInfoFrame(kMyUid);
    utility->sendAntiReportReq();
    utility->queryUsersInfosByWebDb({double(kMyUid)}, true, {"nick"});
    EXPECT_TRUE(services.userInfoFrames->calls.calls().isEmpty());
    EXPECT_TRUE(services.antiReport->calls.calls().isEmpty());
    EXPECT_TRUE(services.userInfoQuery->calls.calls().isEmpty());
    EXPECT_TRUE(pages.linkHandler->calls.calls().isEmpty());
}

// Runs the defaults test without an app (false) and with an app missing its services (true).
INSTANTIATE_TEST_SUITE_P(WithAndWithoutApp, UtilityDefaults, ::testing::Bool());

}  // namespace
