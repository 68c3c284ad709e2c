// "ChannelAudio": the client's notices and device events, the accompaniment, recording,
// the audio windows at the cursor and the record folder.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <windows.h>

#include <QPointer>
#include <QTemporaryDir>
#include <iterator>
#include <QVariantMap>

#include "gexfw/framewindow.h"
#include "gexfw/testing.h"
#include "roomweb/channel/tests/audiofixture.h"
#include "tests/support/linkedfolder.h"
#include "tests/support/qtprint.h"
#include "win32/testing.h"

namespace ct = client::testing;

namespace {

// The tip expected when the client reports device event 0: code 100 with `enableClick=1`, so the
// page may offer the "use it" click. The two tips below, for events 2 and 3, carry only a click
// text and `enableClick=0`.
const QString kNewDeviceTip = QStringLiteral(
    "audioMessageTip(code=100,type=1,message=检测到新的音频设备，是否使用它？,"
    "messageClick=使用新的设备,enableClick=1)");
const QString kConnectedTip = QStringLiteral(
    "audioMessageTip(code=102,type=1,message=,messageClick=音频设备连接成功,enableClick=0)");
const QString kRemovedTip = QStringLiteral(
    "audioMessageTip(code=103,type=1,message=,messageClick=检测到音频设备被拔出,enableClick=0)");

// The audio object under test is reached through the `AudioTest` base. These helpers read what the
// fake window service and the Win32 stubs recorded.
class AudioNotices : public AudioTest {
protected:
    // The calls SetWindowPos got to raise a window without activating it.
    static QStringList raises() {
        // Only calls inserting after `HWND_TOPMOST` or `HWND_NOTOPMOST` count. Flags are printed
        // in hex: 13 is `SWP_NOACTIVATE|SWP_NOMOVE|SWP_NOSIZE` (0x10 + 0x2 + 0x1).
        QStringList out;
        for (const win32::testing::WindowPosCall& c : win32::testing::windowPosCalls()) {
            if (c.insertAfter != HWND_TOPMOST && c.insertAfter != HWND_NOTOPMOST)
                continue;
            out << QStringLiteral("%1 flags=%2")
                       .arg(c.insertAfter == HWND_TOPMOST ? "topmost" : "notopmost")
                       .arg(c.flags, 0, 16);
        }
        return out;
    }
    static const QStringList& raisedOnce() {
        // A single raise is a topmost call followed by a notopmost one. The window is brought to
        // the front and then left unpinned, without being moved, resized or activated.
        static const QStringList pair = {"topmost flags=13", "notopmost flags=13"};
        return pair;
    }
    // Gives null when no sub window has been created yet, so callers `ASSERT_TRUE` before
    // dereferencing.
    GexFrameWindow* lastWindow() const {
        return services.channelWindow->subWindows.isEmpty()
                   ? nullptr
                   : services.channelWindow->subWindows.last().data();
    }
    QStringList windowCalls() const { return services.channelWindow->calls.calls(); }
};

// ---- Notices ----

struct NoticeCase {
    int code;
    QVariantList params;
    // Signals picked up by the base's `heard` list, in emission order.
    QStringList heard;
    // Calls made on the fake channel window, such as `createSubWindow(kind,args)`.
    QStringList windowCalls;
    // Calls made on the client's message list, where code 13 writes its echo line.
    QStringList echoes;
};

// Each row feeds one notice code through `audioNotice` and lists what follows. Code 2 with all
// three params fills `message` from `params[1]` and `messageClick` from `params[2]`; with only
// `{"zero"}` both come out empty. Codes 3, 5 and 10 ignore the params and tell the call's own text
// under code -1. Code 4 opens window kind 3 with `params[1]` as the record path. Code 13 echoes
// the text with 8. Codes 6, 11, 12 and 20 tell nothing at all.
TEST_F(AudioNotices, NoticesByCode) {
    // The shown codes read only `params[1]` and `params[2]`; the first entry is never seen in any
    // expectation.
    const QVariantList params = {"zero", "shown", "clickable"};
    // clang-format off
    const NoticeCase cases[] = {
        {1,  params,   {"accompanyStateUpdated(1,2)"}, {"createSubWindow(1,)"}, {}},
        {2,  params,   {"audioMessageTip(code=2,type=7,message=shown,messageClick=clickable,enableClick=1)"}, {}, {}},
        {2,  {"zero"}, {"audioMessageTip(code=2,type=7,message=,messageClick=,enableClick=1)"}, {}, {}},
        {17, params,   {"audioMessageTip(code=17,type=7,message=shown,messageClick=clickable,enableClick=1)"}, {}, {}},
        {3,  params,   {"audioMessageTip(code=-1,type=7,message=the text,messageClick=,enableClick=1)"}, {}, {}},
        {4,  {"zero", "/rec/a.mp3"}, {}, {"createSubWindow(3,recordPath=/rec/a.mp3)"}, {}},
        {5,  params,   {"audioMessageTip(code=-1,type=7,message=the text,messageClick=,enableClick=1)"}, {}, {}},
        {10, params,   {"audioMessageTip(code=-1,type=7,message=the text,messageClick=,enableClick=1)"}, {}, {}},
        {6,  params,   {}, {}, {}},
        {11, params,   {}, {}, {}},
        {12, params,   {}, {}, {}},
        {20, params,   {}, {}, {}},
        {13, params,   {}, {}, {"appendEchoMessage(8,the text)"}},
    };
    // clang-format on
    initialized();
    // All three recorders are cleared per row, so each expectation holds for that notice alone.
    // The type 7 passed in is the `type` of every tip that appears.
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.code);
        heard.clear();
        services.channelWindow->calls.clear();
        client.messages->calls.clear();
        services.logic->audioNotice(c.code, 7, QStringLiteral("the text"), c.params);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(windowCalls(), c.windowCalls);
        EXPECT_EQ(client.messages->calls.calls(), c.echoes);
    }
}

// With the message list service replaced by a default-constructed `comptr`, code 13 must neither
// echo nor fall back to a tip, and must not crash.
TEST_F(AudioNotices, EchoLinesNeedTheMessageList) {
    ct::setServiceInterface<ILumoChannelMessageList>(kChannelService,
                                                     comptr<ct::ChannelMessageList>());
    initialized();
    services.logic->audioNotice(13, 1, QStringLiteral("lost"), {});
    EXPECT_TRUE(heard.isEmpty()) << qPrintable(heard.join("|"));
}

// ---- Device events ----

TEST_F(AudioNotices, DeviceNoticesAreQuietForTwoSecondsAfterTheSameEvent) {
    // clang-format off
    const struct { DWORD after; int event; QStringList heard; } steps[] = {
        {0,    3, {kRemovedTip}},
        {1500, 3, {}},               // 1500 ms after the kept time
        {1500, 3, {}},               // 3000 ms in, but the drop refreshed the time
        {100,  2, {kConnectedTip}},  // another event is told at once
        {0,    0, {kNewDeviceTip}},  // a new device is never held back...
        {0,    0, {kNewDeviceTip}},
        {1000, 2, {}},               // ...nor does it count as the kept event
        {2500, 2, {kConnectedTip}},
    };
    // clang-format on
    initialized();
    // A trace of the table: event 3 is told at t=0. At 1500 ms it is quiet, and the drop moves the
    // kept time to 1500. At 3000 it is quiet again, being only 1500 after the kept time. Event 2
    // at 3100 is told. Event 0 is told twice and leaves event 2 as the kept one. At 4100 event 2
    // is 1000 ms after its time, so it is quiet. At 6600 it is 2500 ms after 4100, so it is told.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.event);
        win32::testing::advanceTickCount(step.after);
        heard.clear();
        // The client's event goes back to "use it" between events, as after a page's answer.
        services.logic->deviceEvent.set(1);
        services.logic->deviceEvent.set(step.event);
        EXPECT_EQ(heard, step.heard);
    }
}

// The first object hears event 3. A second object on the same COM root then sees event 3 again 500
// ms later and must stay quiet. The two-second hold therefore lives outside any single object.
TEST_F(AudioNotices, TheQuietTimeIsSharedByEveryObject) {
    initialized();
    services.logic->deviceEvent.set(3);
    LumoChannelAudio second(nullptr, ::getComRoot());
    QStringList secondHeard;
    QObject::connect(&second, &LumoChannelAudio::audioMessageTip,
                     [&](const QVariantMap& map) { secondHeard << map.value("code").toString(); });
    second.initAudio();
    // A switch to 1 first, so the following 3 is a new value rather than a repeat.
    services.logic->deviceEvent.set(1);
    win32::testing::advanceTickCount(500);
    services.logic->deviceEvent.set(3);
    EXPECT_TRUE(secondHeard.isEmpty()) << qPrintable(secondHeard.join("|"));
}

// `useNewDevice` reports success by writing 1 back to the device event, and that value is expected
// to produce no tip of its own.
TEST_F(AudioNotices, UseNewDeviceAnswersTheClient) {
    LumoChannelAudio* a = initialized();
    EXPECT_TRUE(a->useNewDevice());
    EXPECT_EQ(services.logic->deviceEvent.get(), 1);
    EXPECT_TRUE(heard.isEmpty()) << qPrintable(heard.join("|"));
}

// ---- Accompaniment ----

TEST_F(AudioNotices, KaraokeWithTheMicrophoneOffExplainsWhyNothingPlays) {
    // The microphone is off before initialization. `karaoke` then reports the state `(0,0)`
    // followed by a type 1 tip, and leaves `accompanyOn` at 0.
    services.logic->micphoneOn.set(0);
    LumoChannelAudio* a = initialized();
    a->karaoke();
    EXPECT_EQ(heard, (QStringList{"accompanyStateUpdated(0,0)",
                                  "audioMessageTip(code=-1,type=1,message=您的麦克风禁音中，"
                                  "暂不能播放伴奏！,messageClick=,enableClick=1)"}));
    EXPECT_EQ(services.logic->accompanyOn.get(), 0);
}

// Mic on and accompaniment ready starts it, setting `accompanyOn` to 1. Playing stops it whatever
// the microphone is doing. No case opens a window.
TEST_F(AudioNotices, KaraokeTogglesTheAccompanimentWhenItCan) {
    // clang-format off
    const struct { const char* name; int micphoneOn; int ready; int on; int after; QStringList heard; } cases[] = {
        {"ReadyStarts",          1, 1, 0, 1, {"accompanyStateUpdated(1,1)"}},
        {"PlayingStops",         1, 0, 1, 0, {"accompanyStateUpdated(1,0)"}},
        {"PlayingStopsMicOff",   0, 0, 1, 0, {"accompanyStateUpdated(1,0)"}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object per case is built on the stack. The logic state is set before
        // `initAudio`, and the slot is connected afterwards, so `states` holds only what `karaoke`
        // emitted.
        LumoChannelAudio a(nullptr, ::getComRoot());
        services.logic->micphoneOn.set(c.micphoneOn);
        services.logic->accompanyReady.set(c.ready);
        services.logic->accompanyOn.set(c.on);
        a.initAudio();
        QStringList states;
        QObject::connect(&a, &LumoChannelAudio::accompanyStateUpdated, [&](quint32 p, quint32 s) {
            states << QStringLiteral("accompanyStateUpdated(%1,%2)").arg(p).arg(s);
        });
        a.karaoke();
        EXPECT_EQ(services.logic->accompanyOn.get(), c.after);
        EXPECT_EQ(states, c.heard);
        EXPECT_TRUE(windowCalls().isEmpty()) << qPrintable(windowCalls().join("|"));
    }
}

// The default fake has nothing ready, so `karaoke` reports `(1,2)` twice and opens window kind 1.
// It places the window by the same rule as sound mixing: x is the cursor minus 10 (500→490) and y
// is the cursor minus the window height (400→200 with the default 200-high window).
TEST_F(AudioNotices, KaraokeWithoutMusicOpensTheSettingWindowAtTheCursor) {
    win32::testing::setCursorPos(500, 400);
    LumoChannelAudio* a = initialized();
    // Cleared after initialization so `raises()` sees only what the karaoke window triggered.
    win32::testing::clearWindowPosCalls();
    a->karaoke();
    EXPECT_EQ(heard, (QStringList{"accompanyStateUpdated(1,2)", "accompanyStateUpdated(1,2)"}));
    EXPECT_EQ(windowCalls(), QStringList{"createSubWindow(1,)"});
    GexFrameWindow* window = lastWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), QPoint(490, 200));
    EXPECT_EQ(raises(), raisedOnce());

    heard.clear();
    // Closing the setting window is what reports the accompaniment as `(1,0)`.
    emit window->aboutToClose();
    EXPECT_EQ(heard, QStringList{"accompanyStateUpdated(1,0)"});
}

// Two failure paths, each only logged. First, with no window kinds the fake cannot create the
// setting window. Second, with the channel window service emptied, nothing can be asked of it at
// all.
TEST_F(AudioNotices, KaraokeWithoutTheWindowOnlyLogs) {
    services.channelWindow->subWindowKinds.clear();
    initialized()->karaoke();
    EXPECT_TRUE(log.contains("subWin::KalaokSetting win = NULL"));
    ct::setServiceInterface<ILumoChannelWindow>(kChannelService, comptr<ct::ChannelWindow>());
    audio()->karaoke();
    EXPECT_TRUE(log.contains("channelWindowPtr == NULL"));
}

// Only the value after `startKaraoke` is checked: readiness is back at 1. `startAccompany` and
// `stopAccompany` are each called once, in order.
TEST_F(AudioNotices, StartKaraokeClearsReadinessAroundTheStart) {
    services.logic->accompanyReady.set(1);
    LumoChannelAudio* a = initialized();
    a->startKaraoke();
    EXPECT_EQ(services.audio->calls.calls(), QStringList{"startAccompany"});
    EXPECT_EQ(services.logic->accompanyReady.get(), 1);
    a->stopKaraoke();
    EXPECT_EQ(services.audio->calls.calls(), (QStringList{"startAccompany", "stopAccompany"}));
}

// ---- The client's windows ----

TEST_F(AudioNotices, SoundMixingStandsAboveTheCursor) {
    // With a 320x240 window and the cursor at (500,400), the window stands at (500-10, 400-240) =
    // (490,160), so its bottom edge meets the cursor's height.
    win32::testing::setCursorPos(500, 400);
    services.channelWindow->subWindowSize = QSize(320, 240);
    LumoChannelAudio* a = initialized();
    win32::testing::clearWindowPosCalls();
    a->soundMixing();
    EXPECT_EQ(windowCalls(), QStringList{"createSubWindow(0,)"});
    ASSERT_TRUE(lastWindow());
    EXPECT_EQ(lastWindow()->pos(), QPoint(490, 160));
    EXPECT_TRUE(lastWindow()->isVisible());
    EXPECT_EQ(raises(), raisedOnce());
}

// `setPlayer` opens settings page 0 and `voiceWizard` page 2. With the channel window service
// gone, both return false and each logs once under its own function name, in call order.
TEST_F(AudioNotices, SettingsPages) {
    LumoChannelAudio* a = initialized();
    EXPECT_TRUE(a->setPlayer());
    EXPECT_TRUE(a->voiceWizard());
    EXPECT_EQ(windowCalls(), (QStringList{"showSettingsPage(0,)", "showSettingsPage(2,)"}));
    ct::setServiceInterface<ILumoChannelWindow>(kChannelService, comptr<ct::ChannelWindow>());
    EXPECT_FALSE(a->setPlayer());
    EXPECT_FALSE(a->voiceWizard());
    const auto lines = log.find("channelWindowPtr == NULL");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].function, "LumoChannelAudio::setPlayer");
    EXPECT_EQ(lines[1].function, "LumoChannelAudio::voiceWizard");
}

// ---- Recording ----

TEST_F(AudioNotices, ARecordingStoppedByThePageShowsItsWindowWhereItWasStopped) {
    LumoChannelAudio* a = initialized();
    // `record` toggles: the first call sets `recording` to 1 and the second to 0. The cursor at
    // the stopping call is the point the later record window uses.
    a->record();
    EXPECT_EQ(services.logic->recording.get(), 1);
    win32::testing::setCursorPos(400, 300);
    a->record();
    EXPECT_EQ(services.logic->recording.get(), 0);
    win32::testing::setCursorPos(10, 10);  // the user moved on meanwhile
    win32::testing::clearWindowPosCalls();
    // Code 4 carries the finished file in `params[1]`. The window is created even though the
    // cursor has since moved to (10,10).
    services.logic->audioNotice(4, 1, QString(), {0, "D:\\rec\\20261215.mp3"});
    EXPECT_EQ(windowCalls(), QStringList{"createSubWindow(3,recordPath=D:\\rec\\20261215.mp3)"});
    QPointer<GexFrameWindow> window = lastWindow();
    ASSERT_TRUE(window);
    // Deferred work is run. The window is checked again since it could have been deleted in the
    // meantime.
    settle();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // The stop point (400,300) gives x = 400-10 and y = 300 minus the 200 height minus a further
    // 15.
    EXPECT_EQ(window->pos(), QPoint(390, 300 - 200 - 15));
    EXPECT_EQ(raises(), raisedOnce());
    EXPECT_EQ(heardOf("recordUpdated"), (QStringList{"recordUpdated(1)", "recordUpdated(0)"}));

    // The next recording's window replaces it; without a stop point it comes at the cursor.
    services.logic->audioNotice(4, 1, QString(), {0, "/rec/b.mp3"});
    // The earlier window is gone after settling. With no stop point this time, the cursor (10,10)
    // gives (0, -205) and nothing is clamped to the screen.
    settle();
    EXPECT_FALSE(window);
    ASSERT_TRUE(lastWindow());
    EXPECT_EQ(lastWindow()->pos(), QPoint(0, 10 - 200 - 15));
}

TEST_F(AudioNotices, ARecordingWithACustomNameEndsWithoutAWindow) {
    LumoChannelAudio* a = initialized();
    // A custom name starts a recording. A second call while recording is ignored, so "a.mp3" is
    // the name kept.
    a->recordCustomFileName("a.mp3");
    EXPECT_EQ(services.logic->recording.get(), 1);
    a->recordCustomFileName("b.mp3");  // recording already: nothing
    a->recordStopWithoutPrompt();
    EXPECT_EQ(services.logic->recording.get(), 0);
    // The finished file's folder is kept and its name swapped for the custom one. The record
    // window is created with that path but closed again once settled, and `recordNoPrompt` is
    // logged.
    services.logic->audioNotice(4, 1, QString(), {0, "/rec/2026/20261215.mp3"});
    EXPECT_EQ(services.logic->recordFileName.get(), L"a.mp3");
    EXPECT_EQ(windowCalls(), QStringList{"createSubWindow(3,recordPath=/rec/2026/a.mp3)"});
    QPointer<GexFrameWindow> window = lastWindow();
    settle();
    EXPECT_FALSE(window) << "no window stays open";
    EXPECT_TRUE(log.contains("recordNoPrompt"));

    // The name served one recording only.
    services.channelWindow->calls.clear();
    // A plain record afterwards gets the recorded file's own path: the custom name applied to one
    // recording only.
    a->record();
    a->record();
    services.logic->audioNotice(4, 1, QString(), {0, "/rec/2026/20261216.mp3"});
    EXPECT_EQ(windowCalls(), QStringList{"createSubWindow(3,recordPath=/rec/2026/20261216.mp3)"});
}

TEST_F(AudioNotices, TheCustomNameGoesBesideTheRecordedFile) {
    // clang-format off
    const struct { const char* recorded; const char* recordPath; } cases[] = {
        {"/rec/2026/x.mp3",   "/rec/2026/a.mp3"},
        {"D:\\rec\\x.mp3",    "D:\\rec/a.mp3"},   // the client's own separators stay
        {"D:/Lumo/rec/x.mp3", "D:/Lumo/rec/a.mp3"},
        {"",                  ""},                  // no folder to name it in
    };
    // clang-format on
    LumoChannelAudio* a = initialized();
    // The custom path is the recorded file's text up to its last separator, then "/" and the name.
    // "D:\rec\x.mp3" becomes "D:\rec/a.mp3". An empty recorded path gives an empty record path.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recorded);
        services.channelWindow->calls.clear();
        a->recordCustomFileName("a.mp3");
        a->recordStopWithoutPrompt();
        services.logic->audioNotice(4, 1, QString(), {0, QString::fromUtf8(c.recorded)});
        EXPECT_EQ(
            windowCalls(),
            QStringList{QStringLiteral("createSubWindow(3,recordPath=%1)").arg(c.recordPath)});
    }
}

TEST_F(AudioNotices, CustomNamesOutsideTheRecordFolderAreRefused) {
    // Each entry is refused: empty, dot names, anything with "/" or "\", a drive or absolute path,
    // and "a..mp3" because it holds "..".
    const char* const names[] = {"",          ".",         "..",         "../a.mp3", "..\\a.mp3",
                                 "sub/a.mp3", "C:\\a.mp3", "/etc/a.mp3", "a..mp3"};
    LumoChannelAudio* a = initialized();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        a->recordCustomFileName(QString::fromUtf8(name));
        EXPECT_EQ(services.logic->recording.get(), 0);
    }
    // One refusal line per name, nine in all, and no signal for any of them.
    EXPECT_EQ(log.find("recordCustomFileName refused").size(), std::size(names));
    EXPECT_TRUE(heard.isEmpty()) << qPrintable(heard.join("|"));
}

// A taken name is held to the record folder where the recording ends: one that is a link
// there names no file of that folder, whatever the link leads to, and the recording keeps
// its own name; a name with a zero is never taken.
TEST_F(AudioNotices, ACustomNameLandsInTheRecordFolderOrNowhere) {
    // `LinkedFolder` builds the record folder and an outside folder under a temporary base. The
    // link names used below ("in", "out", "outfile", "dead") come from it.
    QTemporaryDir base;
    const LinkedFolder folder(base.path() + "/rec", base.path() + "/outside");
    ASSERT_TRUE(folder.build());
    const QString recorded = folder.path("20261215.mp3");
    // clang-format off
    const struct { const char* row; QString name; bool taken; QString recordPath; } rows[] = {
        {"a plain name",               "a.mp3",                   true,  folder.path("a.mp3")},
        {"a link that stays inside",   "in",                      true,  recorded},
        {"a link to outside",          "out",                     true,  recorded},
        {"a link to a file outside",   "outfile",                 true,  recorded},
        {"a link that leads nowhere",  "dead",                    true,  recorded},
        {"a zero first",               QChar(0) + QString("a.mp3"), false, recorded},
        {"a zero after the name",      "a.mp3" + QString(QChar(0)), false, recorded},
        {"a line break",               "a\nb.mp3",                false, recorded},
    };
    // clang-format on
    LumoChannelAudio* a = initialized();
    // Link names are accepted at start time; only at the end is the recording left under its own
    // name, with `recordFileName` empty and a refusal logged. Names containing a zero character or
    // a line break are refused at once.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        services.channelWindow->calls.clear();
        // Each row starts from an empty stored name and an empty log, so `recordFileName` and
        // `contains` reflect this row only.
        services.logic->recordFileName.set(L"");
        kzbase::testing::clearLog();
        // The outside folder's state is taken before each row and must be unchanged after it, so
        // nothing is ever written through a link.
        const QStringList before = folder.outsideState();
        a->recordCustomFileName(row.name);
        ASSERT_EQ(services.logic->recording.get(), row.taken ? 1 : 0);
        if (!row.taken) {
            EXPECT_TRUE(log.contains("recordCustomFileName refused"));
            continue;
        }
        a->recordStopWithoutPrompt();
        services.logic->audioNotice(4, 1, QString(), {0, recorded});
        // A row counts as named exactly when its expected path differs from the recorded file.
        const bool named = row.recordPath != recorded;
        EXPECT_EQ(services.logic->recordFileName.get(),
                  named ? row.name.toStdWString() : std::wstring());
        EXPECT_EQ(
            windowCalls(),
            QStringList{QStringLiteral("createSubWindow(3,recordPath=%1)").arg(row.recordPath)});
        EXPECT_EQ(log.contains("recordCustomFileName refused"), !named);
        EXPECT_EQ(folder.outsideState(), before);
    }
}

// A record window is opened from a code 4 notice, then the rename message box's handlers are
// driven by name through the meta-object system.
TEST_F(AudioNotices, RenameConfirmedUpdatesTheRecordWindow) {
    LumoChannelAudio* a = initialized();
    a->record();
    a->record();
    services.logic->audioNotice(4, 1, QString(), {0, "/rec/a.mp3"});
    settle();
    QPointer<GexFrameWindow> window = lastWindow();
    ASSERT_TRUE(window);
    services.logic->recordFileName.set(L"a.mp3");

    // The second button followed by the box's destruction gives the window no name update.
    QMetaObject::invokeMethod(a, "on_recordRenameMsgBoxClick", Q_ARG(ButtonClicked, SecondButton));
    QMetaObject::invokeMethod(a, "on_recordRenameMsgBoxDestroyed", Q_ARG(QObject*, nullptr));
    settle();
    EXPECT_EQ(window->recordNameUpdates(), 0);

    // Confirmed with no new name: the record keeps its name, the window is told anyway.
    QMetaObject::invokeMethod(a, "on_recordRenameMsgBoxClick", Q_ARG(ButtonClicked, FirstButton));
    EXPECT_EQ(services.logic->recordFileName.get(), L"a.mp3");
    QMetaObject::invokeMethod(a, "on_recordRenameMsgBoxDestroyed", Q_ARG(QObject*, nullptr));
    EXPECT_EQ(window->recordNameUpdates(), 0) << "told later";
    settle();
    EXPECT_EQ(window->recordNameUpdates(), 1);
}

// ---- The record folder ----

TEST_F(AudioNotices, RecordFolderUnderDocumentsUnlessSet) {
    // The record folder is the Documents shell folder plus a fixed subpath holding the IM id
    // (12345 here).
    win32::testing::setShellFolder(CSIDL_PERSONAL, L"/home/lark/Documents");
    gexfw::testing::setBusAnswer("ImService", "IMessenger", "getImId", QVariant(12345));
    LumoChannelAudio* a = audio();
    EXPECT_EQ(a->getRecordAudioSaveDir(), "/home/lark/Documents/My Lumo/12345/Channel Record");
    // A configured path replaces the default. It is read on every call, so the second result
    // changes without a new object.
    gexfw::testing::setSettingValue("misc", "misc/audio/recordFilePath", "E:/records");
    EXPECT_EQ(a->getRecordAudioSaveDir(), "E:/records");
}

}  // namespace
