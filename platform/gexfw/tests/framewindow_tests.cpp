/*
 * Tests the frame window and its native Win32 window, their message filters, high-DPI conversion,
 * the application task queue, and the testing reset. Each frame test builds its own frame and
 * checks both the Qt side and the native side. The testing helpers reach in where no public call
 * does: setFrameGeometry, sendWinEvent and setHighDpi. The last test pushes most recorded
 * framework state away from its defaults, then checks that gt::reset brings each part back.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsView>
#include <QGraphicsWidget>
#include <QPointer>
#include <QSignalSpy>
#include <vector>

#include "gexfw/application.h"
#include "gexfw/bus.h"
#include "gexfw/framewindow.h"
#include "gexfw/highdpi.h"
#include "gexfw/hotkey.h"
#include "gexfw/messagebox.h"
#include "gexfw/settings.h"
#include "gexfw/testing.h"
#include "gexfw/textedit.h"
#include "gexfw/textutils.h"

namespace gt = gexfw::testing;

namespace {

// Records the messages it sees and consumes the ones it is told to.
class RecordingFilter : public KZAbstractWinEvenFilter {
public:
    // The filter logs every message it is offered. It consumes only m_consumed, writing 7 as the
    // result so tests can see which filter answered; returning false passes the message on to the
    // next filter.
    RecordingFilter(QWidget* frame, UINT consumed)
        : KZAbstractWinEvenFilter(frame), m_consumed(consumed) {}
    bool winEvent(MSG* msg, long* result) override {
        seen.push_back(msg->message);
        if (msg->message != m_consumed)
            return false;
        *result = 7;
        return true;
    }
    std::vector<UINT> seen;

private:
    // 0 matches none of the messages the focus test watches, so that filter only logs.
    UINT m_consumed;
};

TEST(FrameWindow, NativeGeometryIsTheRealFrameGeometry) {
    GexFrameWindow frame;
    ASSERT_TRUE(IsWindow(frame.nativeHandle()));
    // The native window is moved too: GetWindowRect's right edge is 10 + 800 = 810.
    gt::setFrameGeometry(&frame, QRect(10, 20, 800, 600));
    EXPECT_EQ(frame.realFrameGeometry(), QRect(10, 20, 800, 600));
    RECT r{};
    GetWindowRect(frame.nativeHandle(), &r);
    EXPECT_EQ(r.right, 810);
}

TEST(FrameWindow, MessagesPassTheFiltersInOrderUntilOneConsumesThem) {
    GexFrameWindow frame;
    RecordingFilter first(&frame, WM_SIZE);
    RecordingFilter second(&frame, WM_MOVE);
    frame.installWinEvenFilter(&first);
    // Installing `first` again keeps its single entry at its first place.
    frame.installWinEvenFilter(&second);
    frame.installWinEvenFilter(&first);
    // WM_SIZE stops at `first`. WM_MOVE passes `first`, which logs it, and is consumed by
    // `second`.
    EXPECT_EQ(gt::sendWinEvent(&frame, WM_SIZE, 0, 0), 7);
    EXPECT_EQ(gt::sendWinEvent(&frame, WM_MOVE, 0, 0), 7);
    EXPECT_EQ(first.seen, (std::vector<UINT>{WM_SIZE, WM_MOVE})) << "installed once";
    EXPECT_EQ(second.seen, (std::vector<UINT>{WM_MOVE}));
    frame.removeWinEvenFilter(&first);
    // After removal, `first` is not offered the message, so its log stays at two.
    gt::sendWinEvent(&frame, WM_SIZE, 0, 0);
    EXPECT_EQ(first.seen.size(), 2u);
}

// The frame's calls reach its native window at once, shown or not; a change made to the
// native window reaches the frame.
TEST(FrameWindow, TheFrameAndItsNativeWindowFollowEachOther) {
    GexFrameWindow frame;
    const HWND native = frame.nativeHandle();
    EXPECT_EQ(frame.geometry(), frame.realFrameGeometry()) << "in step from the start";
    frame.move(100, 50);
    frame.resize(300, 200);
    EXPECT_EQ(frame.realFrameGeometry(), QRect(100, 50, 300, 200));
    EXPECT_TRUE(IsWindowVisible(native)) << "a frame never shown leaves its window shown";
    frame.setMinimumSize(400, 100);
    // A minimum width of 400 grows the width from 300 to 400; the height of 200 is unchanged.
    EXPECT_EQ(frame.realFrameGeometry(), QRect(100, 50, 400, 200)) << "grown to the minimum";

    gt::setFrameGeometry(&frame, QRect(10, 20, 640, 480));
    EXPECT_EQ(frame.geometry(), QRect(10, 20, 640, 480));
    // A change made straight on the handle shows in geometry() without running the event loop.
    MoveWindow(native, 30, 40, 700, 500, TRUE);
    EXPECT_EQ(frame.geometry(), QRect(30, 40, 700, 500));

    frame.showMinimized();
    EXPECT_TRUE(IsIconic(native));
    frame.showMaximized();
    EXPECT_TRUE(IsZoomed(native));
    // Maximizing from the minimized state also clears the iconic state.
    EXPECT_FALSE(IsIconic(native));
    ShowWindow(native, SW_RESTORE);
    EXPECT_FALSE(frame.isMaximized());
    ShowWindow(native, SW_MINIMIZE);
    EXPECT_TRUE(frame.isMinimized());
}

TEST(FrameWindow, VisibilityChangesOnEitherSideAreSignalled) {
    GexFrameWindow frame;
    QSignalSpy changes(&frame, &GexFrameWindow::visibleChanged);
    frame.show();
    EXPECT_TRUE(IsWindowVisible(frame.nativeHandle()));
    // A second show emits nothing; SW_HIDE on the handle emits false; the later hide() emits
    // nothing because the frame is already hidden.
    frame.show();
    ShowWindow(frame.nativeHandle(), SW_HIDE);
    EXPECT_FALSE(frame.isVisible());
    frame.hide();
    ASSERT_EQ(changes.size(), 2) << "each change once";
    EXPECT_TRUE(changes[0][0].toBool());
    EXPECT_FALSE(changes[1][0].toBool());
    ShowWindow(frame.nativeHandle(), SW_SHOW);
    EXPECT_TRUE(frame.isVisible());
    frame.hide();
    EXPECT_FALSE(IsWindowVisible(frame.nativeHandle()));
    // The native SW_SHOW emits true and the hide emits false, making four signals in all.
    EXPECT_EQ(changes.size(), 4);
}

TEST(FrameWindow, HoldsOnlyWhatItIsGivenAndTheChannelWidgetsWhenAsked) {
    GexFrameWindow frame;
    // A fresh frame has no QObject children until addChannelWidgets adds the named ones.
    EXPECT_TRUE(frame.children().isEmpty());
    gt::addChannelWidgets(&frame);
    EXPECT_NE(frame.findChild<QGraphicsView*>(QStringLiteral("loadingWidget")), nullptr);
    EXPECT_NE(frame.findChild<QGraphicsWidget*>(QStringLiteral("channelMainWidget")), nullptr);
    EXPECT_NE(frame.findChild<GexImageWidget*>(QStringLiteral("iconBinding")), nullptr);
    auto* card = frame.findChild<gt::OnAirCardWidget*>(QStringLiteral("onAirCardWidget"));
    ASSERT_NE(card, nullptr);
    card->bindingGroupsEmpty = false;
    QSignalSpy empty(card, &gt::OnAirCardWidget::isBindingGroupsEmpty);
    // Invoking the method by name counts one query and emits the current bindingGroupsEmpty value,
    // set to false above.
    EXPECT_TRUE(QMetaObject::invokeMethod(card, "GetCurrentSpeakerBinding"));
    EXPECT_EQ(card->bindingQueries, 1);
    ASSERT_EQ(empty.size(), 1);
    EXPECT_FALSE(empty[0][0].toBool());
}

TEST(FrameWindow, ShowingTakesTheNativeFocusAndHidingHandsItToTheOwner) {
    GexFrameWindow owner;
    auto* popup = new GexFrameWindow(&owner);
    // The popup has a Qt parent but is made a top-level window, so it gets its own native focus.
    popup->setWindowFlags(Qt::Window);
    owner.show();
    EXPECT_EQ(GetFocus(), owner.nativeHandle());
    popup->show();
    EXPECT_EQ(GetFocus(), popup->nativeHandle());
    popup->hide();
    EXPECT_EQ(GetFocus(), owner.nativeHandle());
    owner.hide();
    // Once the owner is hidden, no native window keeps the focus.
    EXPECT_EQ(GetFocus(), nullptr);

    RecordingFilter filter(&owner, 0);
    owner.installWinEvenFilter(&filter);
    owner.show();
    SetFocus(nullptr);
    // The filter sees only focus gain on show and focus loss on SetFocus(nullptr), in that order.
    EXPECT_EQ(filter.seen, (std::vector<UINT>{WM_SETFOCUS, WM_KILLFOCUS}));
    owner.removeWinEvenFilter(&filter);
}

TEST(FrameWindow, FramelessStyleAndTitleBarHeight) {
    GexFrameWindow frame;
    // setProperty returns true because frameStyle is a declared property; the string "FrameLess"
    // turns on the frameless hint.
    ASSERT_TRUE(frame.setProperty("frameStyle", QStringLiteral("FrameLess")));
    EXPECT_TRUE(frame.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The string "0" is converted to the integer property.
    frame.setProperty("titlebarHeight", QStringLiteral("0"));
    EXPECT_EQ(frame.titlebarHeight(), 0);
    frame.setFrameStyle(QStringLiteral("Normal"));
    EXPECT_FALSE(frame.windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST(HighDpi, NativePixelsScaleOnlyWhileScalingIsOn) {
    const QRect r(10, 20, 100, 50);
    // With scaling off, conversion is the identity.
    EXPECT_EQ(GEXHighDpi::toNativePixels(r), r);
    EXPECT_EQ(GEXHighDpi::toNativePixels2(QSize(101, 51), nullptr), QSize(101, 51));
    gt::setHighDpi(true, 1.5);
    EXPECT_EQ(GEXHighDpi::toNativePixels(r), QRect(15, 30, 150, 75));
    // With factor 1.5, the halves 151.5 and 76.5 come out as 152 and 77.
    EXPECT_EQ(GEXHighDpi::toNativePixels2(QSize(101, 51), nullptr), QSize(152, 77));
}

TEST(HighDpi, PointsScaleAndScreenRectanglesComeBack) {
    EXPECT_EQ(GEXHighDpi::toNativePixels(QPoint(8, -10)), QPoint(8, -10));
    EXPECT_EQ(GEXHighDpi::fromNativePixels(QRect(15, 30, 150, 75)), QRect(15, 30, 150, 75));
    gt::setHighDpi(true, 1.5);
    // 8 × 1.5 = 12 and −10 × 1.5 = −15; fromNativePixels divides, so 15 / 1.5 = 10, and so on.
    EXPECT_EQ(GEXHighDpi::toNativePixels(QPoint(8, -10)), QPoint(12, -15));
    EXPECT_EQ(GEXHighDpi::fromNativePixels(QRect(15, 30, 150, 75)), QRect(10, 20, 100, 50));
}

// Tasks run later on the GUI thread, in the order appended, never inside the caller.
TEST(TaskQueue, RunsTasksLaterInOrder) {
    struct Task : IAsyncTaskBase {
        // Each task writes its name into the caller's list when it runs.
        Task(QStringList& runs, QString name) : runs(runs), name(std::move(name)) {}
        void run() override { runs << name; }
        QStringList& runs;
        QString name;
    };
    QStringList runs;
    gexApp()->appendTask(new Task(runs, QStringLiteral("a")));
    gexApp()->appendBreakingTask(new Task(runs, QStringLiteral("b")));
    // Neither append runs its task inside the call; both wait for the event loop.
    EXPECT_TRUE(runs.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, (QStringList{"a", "b"}));
    // appendedTasks records the method names used, in call order.
    EXPECT_EQ(gt::appendedTasks(), (QStringList{"appendTask", "appendBreakingTask"}));
}

TEST(GexfwReset, RestoresCompositionScalingTheBusAndTheTaskRecord) {
    QObject receiver;
    gt::setHotkeysAccepted(false);
    // Hotkeys are refused here, but the attempt is still recorded.
    KZHotkeyManager::addHotkey(HotkeyInfo{&receiver, "on_hotkeyActivated", 1, 2});
    KZSettings::registerTagChangeNotify("config/audio", &receiver, "onAudio");
    KZSettings("config/audio").setTagValue("volume", "5", false);
    gt::setCompositionEnabled(false);
    gt::setHighDpi(true, 2.0);
    gt::setBusAnswer("ImService", "IMessenger", "getImId", QVariant(5));
    gexBus()->directCall("ImService", "IMessenger", "getImId", {});
    gexBus()->emitSignalMessage("MainframeService", "channelMinimizedBubbleNotify", {true});
    ASSERT_EQ(gt::busSignals().size(), 1);
    EXPECT_EQ(gt::busSignals()[0].signal, "channelMinimizedBubbleNotify");
    // Even a null task is recorded as an append.
    gexApp()->appendTask(nullptr);
    gt::setNameFormat([](const QString& name) { return name + "!"; });
    EXPECT_EQ(gextextutils::formatName("a"), "a!");
    GexMessageBox::warningAsync(nullptr, "t", "x", GexMessageBox::Ok, GexMessageBox::NoButton,
                                nullptr, nullptr);
    EXPECT_EQ(GexMessageBox::information2(nullptr, "Notice", "y"), GexMessageBox::Ok);
    ASSERT_EQ(gt::shownBoxes().size(), 2);
    EXPECT_EQ(gt::shownBoxes()[1].kind, "information2");
    EXPECT_EQ(gt::shownBoxes()[1].buttons, int(GexMessageBox::Ok));
    QPointer<GexMessageBox> box = GexMessageBox::createMessageBoxDialog(
        nullptr, "Notice", "z", "OK", "", "No", QSize(320, 165));
    box->findChild<GexTextEdit*>("textContent")->insertHtml("<b>more</b>");
    GexMessageBox::showAsynMessageDialog(box, nullptr);
    // The empty middle text is dropped, leaving two button texts.
    EXPECT_EQ(box->property("buttonTexts").toStringList(), (QStringList{"OK", "No"}));
    EXPECT_EQ(box->size(), QSize(320, 165));
    ASSERT_EQ(gt::shownBoxes().size(), 3);
    EXPECT_EQ(gt::shownBoxes()[2].kind, "asyncDialog");
    EXPECT_EQ(gt::shownBoxes()[2].text, "z");
    EXPECT_EQ(gt::insertedHtml(), QStringList{"<b>more</b>"});
    EXPECT_EQ(gt::messageDialogs(), QList<GexMessageBox*>{box.data()});

    // Deletes the open dialog and clears the records. It also restores the name format,
    // composition, a DPI factor of 1.0, the bus answers and hotkey acceptance.
    gt::reset();

    EXPECT_TRUE(box.isNull());
    EXPECT_TRUE(gt::insertedHtml().isEmpty());

    EXPECT_EQ(gextextutils::formatName("a"), "a");
    EXPECT_TRUE(gt::busSignals().isEmpty());
    EXPECT_TRUE(gt::appendedTasks().isEmpty());
    EXPECT_TRUE(gt::shownBoxes().isEmpty());
    EXPECT_TRUE(GexWinAPI::IsCompositionEnabled());
    EXPECT_FALSE(GEXHighDpi::isActive());
    EXPECT_EQ(GEXHighDpi::factor(nullptr), 1.0);
    EXPECT_TRUE(gt::busCalls().isEmpty());
    EXPECT_FALSE(gexBus()->directCall("ImService", "IMessenger", "getImId", {}).isValid());
    EXPECT_TRUE(gt::hotkeyCalls().isEmpty());
    // This registration is accepted again and recorded, so a second reset is needed to check that
    // registrations, tag notices and stored values are cleared.
    EXPECT_TRUE(KZHotkeyManager::addHotkey(HotkeyInfo{&receiver, "on_hotkeyActivated", 1, 2}))
        << "registrations accepted again";
    gt::reset();
    EXPECT_TRUE(gt::registeredHotkeys().isEmpty());
    EXPECT_TRUE(gt::tagRegistrations().isEmpty());
    EXPECT_TRUE(gt::settingWrites().isEmpty());
    // The value written before is gone, so the default "d" comes back.
    EXPECT_EQ(KZSettings("config/audio").tagValue("volume", "d"), "d");
}

}  // namespace
