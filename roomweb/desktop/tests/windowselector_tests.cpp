// The top-float windows' base, the window rectangle and the window picker.
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTimer>

#include "gexfw/testing.h"
#include "roomweb/desktop/edu/dsscreen.h"
#include "roomweb/desktop/edu/dswindowselector.h"
#include "roomweb/desktop/edu/edutopfloatframe.h"
#include "roomweb/desktop/tests/edufixture.h"

namespace {

// Opens the native message hook to the test.
class TopFloat : public EduQTopFloatFrame {
public:
    // There is no parent, so the frame is a top-level window; the using declaration makes the
    // protected nativeEvent callable here.
    TopFloat() : EduQTopFloatFrame(nullptr) {}
    using EduQTopFloatFrame::nativeEvent;
};

using TopFloatTest = EduTest;
using WindowRectTest = EduTest;

// The picker covers the primary screen and is shown, so hover and press reach it. owner is
// declared first, so it is built before the picker and destroyed after it.
class PickerTest : public EduTest {
protected:
    PickerTest() {
        picker.setGeometry(dsPrimaryScreen());
        picker.show();
    }
    // The window handle is the first argument of the i-th emitted sigWindowSelected.
    HWND selected(const QSignalSpy& spy, int i = 0) const { return spy.at(i).at(0).value<HWND>(); }
    QWidget owner;
    DsWindowSelector picker{&owner};
};

}  // namespace

// The keep-on-top timer is a child of the frame and is idle until setKeepTop(true). Each 2000 ms
// tick skips a hidden frame. For a shown frame, a tick makes one SetWindowPos to HWND_TOPMOST that
// neither moves, sizes nor activates it.
TEST_F(TopFloatTest, IsAFramelessSeeThroughWindowKeptAtTheTopWhileVisible) {
    TopFloat frame;
    EXPECT_EQ(frame.windowFlags() & (Qt::ToolTip | Qt::FramelessWindowHint),
              Qt::ToolTip | Qt::FramelessWindowHint);
    EXPECT_TRUE(frame.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(frame.testAttribute(Qt::WA_DeleteOnClose));
    auto* timer = frame.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive()) << "not kept on top until asked";

    frame.setKeepTop(true);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 2000);
    fire(timer);
    EXPECT_TRUE(wt::windowPosCalls().empty()) << "a hidden window is left where it is";

    frame.show();
    fire(timer);
    ASSERT_EQ(wt::windowPosCalls().size(), 1u);
    const wt::WindowPosCall call = wt::windowPosCalls()[0];
    EXPECT_EQ(call.window, reinterpret_cast<HWND>(frame.winId()));
    EXPECT_EQ(call.insertAfter, HWND_TOPMOST);
    EXPECT_EQ(call.flags, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);

    frame.setKeepTop(false);
    EXPECT_FALSE(timer->isActive());
}

// A message is swallowed only when the type is windows_generic_MSG, the message is WM_SYSCOMMAND
// and wParam equals SC_MINIMIZE or SC_RESTORE exactly. SC_MINIMIZE | 2 shows that the test is
// equality, not a mask.
TEST_F(TopFloatTest, TheHookSwallowsOnlyTheSystemsMinimiseAndRestoreCommands) {
    struct Case {
        const char* type;
        UINT message;
        WPARAM command;
        bool swallowed;
    };
    const Case cases[] = {
        {"windows_generic_MSG", WM_SYSCOMMAND, SC_MINIMIZE, true},
        {"windows_generic_MSG", WM_SYSCOMMAND, SC_RESTORE, true},
        {"windows_generic_MSG", WM_SYSCOMMAND, 0xF030, false},           // maximise
        {"windows_generic_MSG", WM_SYSCOMMAND, SC_MINIMIZE | 2, false},  // not exactly it
        {"windows_generic_MSG", WM_SIZE, SC_MINIMIZE, false},
        {"xcb_generic_event_t", WM_SYSCOMMAND, SC_MINIMIZE, false},
    };
    TopFloat frame;
    for (const Case& c : cases) {
        // The trace prints the command value, so a failing row can be told apart.
        SCOPED_TRACE(c.command);
        MSG msg{};
        msg.message = c.message;
        msg.wParam = c.command;
        long result = 0;
        EXPECT_EQ(frame.nativeEvent(c.type, &msg, &result), c.swallowed);
    }
}

// The rectangle is inclusive: 10 + 100 - 1 = 109 and 20 + 200 - 1 = 219. An unknown handle gives
// the null QRect (0,0)-(-1,-1). At a scale of 2, every value is halved, giving (5, 10, 50, 100).
TEST_F(WindowRectTest, IsTheWindowsRectangleWithInclusiveEdgesInLogicalPixels) {
    HWND window = makeWindow(10, 20, 100, 200);
    const QRect r = dsWindowRect(window);
    EXPECT_EQ(r.left(), 10);
    EXPECT_EQ(r.top(), 20);
    EXPECT_EQ(r.right(), 109);
    EXPECT_EQ(r.bottom(), 219);

    const QRect none = dsWindowRect(reinterpret_cast<HWND>(0x4321));
    EXPECT_EQ(none, QRect(QPoint(0, 0), QPoint(-1, -1)));

    gexfw::testing::setHighDpi(true, 2.0);
    EXPECT_EQ(dsWindowRect(window), QRect(5, 10, 50, 100));
}

// A fresh picker has its own top-level window, stays hidden until shown, and tracks the mouse so
// that moves arrive with no button held.
TEST_F(PickerTest, IsAHiddenWindowOfItsOwnWithTheCrossCursor) {
    DsWindowSelector fresh(&owner);
    EXPECT_TRUE(fresh.isWindow());
    EXPECT_TRUE(fresh.isHidden());
    EXPECT_TRUE(fresh.hasMouseTracking());
    const QCursor cursor = fresh.cursor();
    EXPECT_EQ(cursor.pixmap().size(), QSize(135, 69));
    EXPECT_EQ(cursor.hotSpot(), QPoint(24, 17));
}

// The steps run in order, and each expected candidate depends on the ones before. A 31-pixel-wide
// window or the bare desktop leaves the previous candidate, while 32 by 32 is accepted.
TEST_F(PickerTest, TheMouseFindsWindowsOfAtLeast32PixelsEachWay) {
    HWND lesson = makeWindow(100, 100, 400, 300);
    HWND square = makeWindow(600, 100, 32, 32);
    makeWindow(700, 100, 31, 300);  // too thin
    struct Step {
        const char* name;
        QPoint at;
        HWND candidate;  // after the move
    };
    const Step steps[] = {
        {"nothing there yet", QPoint(1500, 900), nullptr},
        {"a window", QPoint(200, 200), lesson},
        {"a 32 x 32 window", QPoint(610, 110), square},
        {"too thin: the last stays", QPoint(710, 200), square},
        {"the desktop: the last stays", QPoint(1500, 900), square},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        hover(&picker, s.at);
        EXPECT_EQ(picker.candidate(), s.candidate);
    }
}

// Each move logs nothing unless the detail log is on. With it on, one hover writes two lines: the
// global position, then the position with the window handle in upper-case hex. rfind(…, 0) == 0 is
// a starts-with check.
TEST_F(PickerTest, MouseMovesAreLoggedOnlyWithTheDetailLog) {
    HWND lesson = makeWindow(100, 100, 400, 300);
    hover(&picker, QPoint(200, 210));
    EXPECT_TRUE(log.find("handle mouse move").empty());

    setDsDetailLog(true);
    hover(&picker, QPoint(200, 210));
    setDsDetailLog(false);
    const auto lines = log.find("handle mouse move");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].tag, "DsWindowSelector");
    EXPECT_EQ(lines[0].function, "DsWindowSelector::mouseMoveEvent");
    EXPECT_EQ(lines[0].textUtf8(), "handle mouse move, gX: 200, gY: 210");
    EXPECT_EQ(lines[1].textUtf8().rfind("handle mouse move, ngX: 200, ngY: 210, hwnd: 0x", 0), 0u);
    EXPECT_NE(lines[1].textUtf8().find(
                  QByteArray::number(qulonglong(lesson), 16).toUpper().toStdString()),
              std::string::npos);
}

// A left click emits the candidate and hides the picker. If the candidate was destroyed between
// hover and click, the signal carries nullptr.
TEST_F(PickerTest, ALeftClickPicksTheCandidateWhileItIsStillAWindow) {
    HWND lesson = makeWindow(100, 100, 400, 300);
    HWND other = makeWindow(900, 100, 400, 300);
    QSignalSpy spy(&picker, &DsWindowSelector::sigWindowSelected);
    hover(&picker, QPoint(200, 200));
    press(&picker, QPoint(200, 200));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(selected(spy), lesson);
    EXPECT_TRUE(picker.isHidden());

    picker.show();
    hover(&picker, QPoint(1000, 200));
    DestroyWindow(other);
    press(&picker, QPoint(1000, 200));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(selected(spy, 1), nullptr) << "closed meanwhile";
}

// The middle button and Return are ignored, and the picker stays visible. The right button and
// Escape each emit nullptr and hide the picker.
TEST_F(PickerTest, EscapeAndTheRightButtonCancelOtherInputDoesNothing) {
    makeWindow(100, 100, 400, 300);
    hover(&picker, QPoint(200, 200));
    QSignalSpy spy(&picker, &DsWindowSelector::sigWindowSelected);

    press(&picker, QPoint(200, 200), Qt::MiddleButton);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&picker, &enter);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(picker.isVisible());

    press(&picker, QPoint(200, 200), Qt::RightButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(selected(spy), nullptr);
    EXPECT_TRUE(picker.isHidden());

    picker.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&picker, &escape);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(selected(spy, 1), nullptr);
    EXPECT_TRUE(picker.isHidden());
}

// With no candidate, the whole screen is black at alpha 100. With one, its interior is alpha 1 and
// a red ring at alpha 200 lies just outside it. The ring covers columns 96 to 99 left of the
// window's first column, 100, and rows 400 to 403 below its last row, 399. Column 95 is dimmed
// again.
TEST_F(PickerTest, PaintDimsTheScreenClearsTheCandidateAndOutlinesIt) {
    makeWindow(100, 100, 400, 300);  // (100, 100) to (499, 399)
    QImage before = render(&picker);
    EXPECT_EQ(colourAt(before, 300, 250), QColor(0, 0, 0, 100)) << "no candidate: all dimmed";

    hover(&picker, QPoint(300, 250));
    const QImage image = render(&picker);
    struct Probe {
        const char* where;
        QPoint at;
        QColor colour;
    };
    const Probe probes[] = {
        {"inside", QPoint(300, 250), QColor(0, 0, 0, 1)},
        {"its first column", QPoint(100, 250), QColor(0, 0, 0, 1)},
        {"just left of it", QPoint(99, 250), QColor(255, 0, 0, 200)},
        {"the ring's outer column", QPoint(96, 250), QColor(255, 0, 0, 200)},
        {"beyond the ring", QPoint(95, 250), QColor(0, 0, 0, 100)},
        {"below its last row", QPoint(300, 403), QColor(255, 0, 0, 200)},
        {"far away", QPoint(1800, 1000), QColor(0, 0, 0, 100)},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        EXPECT_EQ(colourAt(image, p.at.x(), p.at.y()), p.colour);
    }
}

// Only the exposed region is painted. QRegion(10, 10, 5, 5) covers x and y from 10 to 14, so (15,
// 12) and (9, 9) stay transparent.
TEST_F(PickerTest, PaintFollowsTheExposedRegion) {
    QImage image(picker.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        picker.paintSelection(painter, QRegion(10, 10, 5, 5));
    }
    EXPECT_EQ(colourAt(image, 12, 12), QColor(0, 0, 0, 100));
    EXPECT_EQ(colourAt(image, 15, 12).alpha(), 0) << "outside the exposed region";
    EXPECT_EQ(colourAt(image, 9, 9).alpha(), 0);
}
