// The presenter's toolbar and its stop button.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "gexfw/framewindow.h"
#include "gexfw/testing.h"
#include "roomweb/desktop/edu/dspresenteroutertoolbar.h"
#include "roomweb/desktop/edu/dsscreen.h"
#include "roomweb/desktop/edu/dswindowselector.h"
#include "roomweb/desktop/tests/edufixture.h"

namespace {

// Each test gets a parentless toolbar whose buttons are reset and shown. Marks captures the
// fixed-area button's enabled and checked states and the window button's checked state, so one
// comparison checks all three.
class ToolbarTest : public EduTest {
public:
    struct Marks {
        bool fixedEnabled, fixedChecked, windowChecked;
        bool operator==(const Marks& o) const {
            return fixedEnabled == o.fixedEnabled && fixedChecked == o.fixedChecked &&
                   windowChecked == o.windowChecked;
        }
    };

protected:
    ToolbarTest() {
        toolbar.resetButtons();
        toolbar.show();
    }
    Marks marks() const {
        return {toolbar.fixedModeButton()->isEnabled(), toolbar.fixedModeButton()->isChecked(),
                toolbar.windowModeButton()->isChecked()};
    }
    // A point of the toolbar, global.
    QPoint at(int x, int y) const { return toolbar.geometry().topLeft() + QPoint(x, y); }

    DsPresenterOuterToolbar toolbar{nullptr};
};

// Argument-dependent lookup finds this because it shares the anonymous namespace with ToolbarTest,
// so a failed Marks comparison prints readable states instead of raw bytes.
void PrintTo(const ToolbarTest::Marks& m, std::ostream* os) {
    *os << "fixed " << (m.fixedEnabled ? "enabled" : "disabled")
        << (m.fixedChecked ? " checked" : "") << ", window"
        << (m.windowChecked ? " checked" : " unchecked");
}

}  // namespace

// The widgets are listed left to right. x starts at -1 so the first may sit at 0, and each later
// widget must lie strictly right of the one before. The widths 10 + 46 + 46 + 46 (channel) + 47
// add up to the toolbar's 195.
TEST_F(ToolbarTest, HoldsItsButtonsLeftToRightAt195By30) {
    struct Widget {
        const char* name;
        QSize size;
        const char* toolTip;
    };
    const Widget widgets[] = {
        {"OuterToolbarHandle", QSize(10, 30), ""},
        {"InnerFixedModeBtn", QSize(46, 30), "自由分享\n随意调整分享区的大小和位置"},
        {"OuterSensorModeBtn", QSize(46, 30), "分享窗口\n锁定一个窗口进行分享"},
        {"OuterStopBtn", QSize(47, 30), ""},
    };
    int x = -1;
    for (const Widget& w : widgets) {
        SCOPED_TRACE(w.name);
        auto* widget = toolbar.findChild<QWidget*>(w.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->size(), w.size);
        // Tooltips are compared as decoded UTF-8 text; the handle and the stop wrapper carry none.
        EXPECT_EQ(widget->toolTip(), QString::fromUtf8(w.toolTip));
        EXPECT_GT(widget->x(), x);
        x = widget->x();
    }
    // The channel button sits between the window-mode button and stop, and it only clicks, never
    // toggles.
    QPushButton* channel = toolbar.channelButton();
    EXPECT_EQ(channel->size(), QSize(46, 30));
    EXPECT_EQ(channel->toolTip(), QStringLiteral("显示/隐藏频道窗口"));
    EXPECT_FALSE(channel->isCheckable());
    EXPECT_GT(channel->x(), toolbar.windowModeButton()->x());
    EXPECT_LT(channel->x(), toolbar.findChild<QWidget*>("OuterStopBtn")->x());

    // The stop widget wraps an inner button that holds the tooltip and the checkable state, while
    // the hover attribute is set on the wrapper itself.
    auto* stop = toolbar.findChild<DsStopConfirmButton*>("OuterStopBtn");
    EXPECT_EQ(stop->button()->toolTip(), QStringLiteral("结束分享\n结束本次分享，返回初始界面"));
    EXPECT_TRUE(stop->button()->isCheckable());
    EXPECT_TRUE(stop->testAttribute(Qt::WA_Hover));
    EXPECT_TRUE(toolbar.fixedModeButton()->isCheckable());
    EXPECT_TRUE(toolbar.windowModeButton()->isCheckable());
    EXPECT_EQ(toolbar.findChild<QLabel*>("OuterToolbarHandle")->cursor().shape(),
              Qt::SizeAllCursor);
    EXPECT_EQ(toolbar.size(), QSize(195, 30));
    EXPECT_TRUE(toolbar.testAttribute(Qt::WA_AlwaysShowToolTips));
    EXPECT_TRUE(toolbar.hasMouseTracking());
}

TEST_F(ToolbarTest, ButtonsShowTheirPictures) {
    // Every push button, the inner stop button included, draws its picture as a border image from
    // the desktop theme folder in the resources.
    for (QPushButton* b : toolbar.findChildren<QPushButton*>()) {
        SCOPED_TRACE(b->toolTip().toStdString());
        EXPECT_TRUE(b->styleSheet().startsWith(
            "QPushButton{border-image: url(:/theme/quarn2/img/edu/desktop/"));
    }
    const QImage image = render(&toolbar);
    // The fixed-area button's frame picture fills it; the transparent toolbar shows it.
    const QPoint fixed = toolbar.fixedModeButton()->geometry().topLeft() + QPoint(1, 1);
    EXPECT_GT(colourAt(image, fixed.x(), fixed.y()).alpha(), 200);
}

TEST_F(ToolbarTest, StandsAtTheTopCentreOfTheWorkAreaAndFollowsIt) {
    EXPECT_EQ(toolbar.pos(), QPoint(862, 0)) << "(1920 - 195) / 2 on a 1920 x 1040 work area";
    // The task bar moves to the left.
    setMonitors({{{0, 0, 1920, 1080}, {100, 0, 1920, 1080}}});
    // The second rectangle is the work area, here running from x 100 to 1920, so the toolbar
    // centres in 1820: 100 + (1625 / 2) = 912.
    EXPECT_EQ(toolbar.pos(), QPoint(100 + (1820 - 195) / 2, 0));
    // A task bar at the top.
    setMonitors({{{0, 0, 1280, 1024}, {0, 48, 1280, 1024}}});
    // The work area starts at y 48, so the toolbar sits just under the task bar at (542, 48).
    EXPECT_EQ(toolbar.pos(), QPoint((1280 - 195) / 2, 48));
}

// Grip (5,12) lies inside the 10-pixel handle, and the press logs that offset. Each drag then
// places the toolbar at mouse minus offset, for example 405,312 gives 400,300. The position is
// clamped to the work area: x runs from 0 to 1919 − 195 = 1724 and y from 0 to 1039 − 30 = 1009.
TEST_F(ToolbarTest, TheHandleDragsItWithinTheWorkArea) {
    const QPoint grip = at(5, 12);
    press(&toolbar, grip);
    EXPECT_EQ(wt::debugOutput(), std::vector<std::string>{"5,12\n"});
    struct Step {
        const char* name;
        QPoint mouse;
        QPoint pos;
    };
    const Step steps[] = {
        {"down and left", QPoint(405, 312), QPoint(400, 300)},
        {"far right", QPoint(5000, 312), QPoint(1919 - 195, 300)},
        {"far up", QPoint(700, -400), QPoint(695, 0)},
        {"far down", QPoint(700, 4000), QPoint(695, 1039 - 30)},
        {"far left", QPoint(-50, 100), QPoint(0, 88)},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        drag(&toolbar, s.mouse);
        EXPECT_EQ(toolbar.pos(), s.pos);
    }
    // After the release, dragging no longer moves it; it stays at (0, 88), which is −50,100 minus
    // the grip, clamped.
    release(&toolbar, QPoint(-50, 100));
    drag(&toolbar, QPoint(300, 300));
    EXPECT_EQ(toolbar.pos(), QPoint(0, 88)) << "released";
}

// x 20 is past the 10-pixel handle, so that press starts no drag and logs nothing. A right-button
// press on the handle does not drag either.
TEST_F(ToolbarTest, APressOutsideTheHandleDragsNothing) {
    const QPoint before = toolbar.pos();
    press(&toolbar, at(20, 12));
    drag(&toolbar, QPoint(300, 300));
    EXPECT_EQ(toolbar.pos(), before);
    EXPECT_TRUE(wt::debugOutput().empty());
    press(&toolbar, at(5, 12), Qt::RightButton);
    drag(&toolbar, QPoint(300, 300));
    EXPECT_EQ(toolbar.pos(), before);
}

// Clicking the fixed-area button emits its signal once and disables the button, so a second click
// emits nothing. The window picker covers the whole 1920 x 1080 monitor, not the work area, and
// Escape cancels it with one signal while keeping the fixed marks. Picking the window under
// 200,200 emits its HWND, re-enables the fixed-area button and checks the window button.
// markFixedMode, markFollowMode and resetButtons then set the same marks directly.
TEST_F(ToolbarTest, ModeButtonsAreMarkedByTheModeAndTheirClicks) {
    QSignalSpy fixed(&toolbar, &DsPresenterOuterToolbar::sigFixedModeSelected);
    QSignalSpy window(&toolbar, &DsPresenterOuterToolbar::sigWindowModeSelected);
    QSignalSpy cancelled(&toolbar, &DsPresenterOuterToolbar::sigWindowModeSelectStoped);
    EXPECT_EQ(marks(), (Marks{true, false, false})) << "after reset";

    toolbar.fixedModeButton()->click();
    EXPECT_EQ(fixed.count(), 1);
    EXPECT_EQ(marks(), (Marks{false, true, false})) << "fixed area";
    toolbar.fixedModeButton()->click();
    EXPECT_EQ(fixed.count(), 1) << "a marked fixed-area button takes no click";

    toolbar.windowModeButton()->click();
    DsWindowSelector* picker = toolbar.windowSelector();
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->geometry(), QRect(0, 0, 1920, 1080));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(picker, &escape);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(marks(), (Marks{false, true, false})) << "cancelled: unchanged, window unchecked";

    HWND lesson = makeWindow(100, 100, 400, 300);
    toolbar.windowModeButton()->click();
    hover(picker, QPoint(200, 200));
    press(picker, QPoint(200, 200));
    ASSERT_EQ(window.count(), 1);
    EXPECT_EQ(window.at(0).at(0).value<HWND>(), lesson);
    EXPECT_EQ(marks(), (Marks{true, false, true})) << "following";

    toolbar.markFixedMode();
    EXPECT_EQ(marks(), (Marks{false, true, false}));
    toolbar.markFollowMode();
    EXPECT_EQ(marks(), (Marks{true, false, true}));
    toolbar.resetButtons();
    EXPECT_EQ(marks(), (Marks{true, false, false}));
}

// The frame is registered as the channel window, and a click does nothing until a ChannelFrameApp
// exists. From then on a click minimises the frame and posts one bus signal carrying true. The
// next click restores the frame and posts nothing, since busSignals keeps every post and stays at
// 1. Once the channel window's frame is null, a click leaves the frame as it is.
TEST_F(ToolbarTest, TheChannelButtonMinimisesAndRestoresTheChannelWindow) {
    client::testing::EntryServices services = client::testing::installEntryServices();
    GexFrameWindow frame;
    gexfw::testing::setFrameGeometry(&frame, QRect(100, 80, 960, 640));
    frame.show();
    services.channelWindow->frame = &frame;

    toolbar.channelButton()->click();
    EXPECT_TRUE(frame.isVisible()) << "no app: nothing happens";
    EXPECT_FALSE(frame.isMinimized());
    EXPECT_TRUE(gexfw::testing::busSignals().isEmpty());

    ChannelFrameApp app;
    toolbar.channelButton()->click();
    EXPECT_TRUE(frame.isMinimized());
    ASSERT_EQ(gexfw::testing::busSignals().size(), 1);
    const gexfw::testing::BusSignal bus = gexfw::testing::busSignals()[0];
    EXPECT_EQ(bus.service, "MainframeService");
    EXPECT_EQ(bus.signal, "channelMinimizedBubbleNotify");
    EXPECT_EQ(bus.args, QVariantList{true});

    toolbar.channelButton()->click();
    EXPECT_FALSE(frame.isMinimized());
    EXPECT_EQ(gexfw::testing::busSignals().size(), 1) << "restoring tells nobody";

    services.channelWindow->frame = nullptr;
    toolbar.channelButton()->click();
    EXPECT_FALSE(frame.isMinimized()) << "no channel window: nothing happens";
}

// The stop button is checkable, so the two clicks leave it in opposite checked states, and sigStop
// is emitted on each.
TEST_F(ToolbarTest, OneClickOnTheStopButtonAsksToStop) {
    QSignalSpy stop(&toolbar, &DsPresenterOuterToolbar::sigStop);
    auto* button = toolbar.findChild<DsStopConfirmButton*>("OuterStopBtn")->button();
    button->click();
    EXPECT_EQ(stop.count(), 1);
    button->click();
    EXPECT_EQ(stop.count(), 2) << "either state of the button asks";
}

// This test uses no fixture, so it registers the roomweb resources itself. A picture that fails to
// load gives a null image of size 0 x 0, which fails the comparison. The last check makes sure no
// channelbtn_icon_down picture exists.
TEST(DesktopPictures, EveryPictureIsThereAtItsSize) {
    Q_INIT_RESOURCE(roomweb);
    struct Picture {
        const char* name;
        QSize size;
    };
    const Picture pictures[] = {
        {"toolbarhandle", QSize(10, 30)},
        {"squarebtn_normal", QSize(37, 30)},
        {"squarebtn_hover", QSize(37, 30)},
        {"squarebtn_down", QSize(44, 30)},
        {"fixedareabtn_icon_normal", QSize(16, 17)},
        {"fixedareabtn_icon_down", QSize(16, 17)},
        {"followwindowbtn_icon_normal", QSize(16, 17)},
        {"channelbtn_icon_normal", QSize(16, 17)},
        {"longrightroundbtn_normal", QSize(46, 30)},
        {"longrightroundbtn_hover", QSize(46, 30)},
        {"longrightroundbtn_down", QSize(46, 30)},
        {"stopsharingbtn_icon_normal", QSize(23, 17)},
        {"stopsharingbtn_icon_down", QSize(23, 17)},
        {"windowselector_cursor", QSize(135, 69)},
        {"draghandle", QSize(59, 7)},
        {"countdown_bg", QSize(150, 184)},
        {"countdown_num_1", QSize(152, 149)},
        {"countdown_num_2", QSize(152, 149)},
        {"countdown_num_3", QSize(152, 149)},
        {"brush_red", QSize(23, 23)},
        {"yellow_shining", QSize(46, 46)},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        const QImage image(QStringLiteral(":/theme/quarn2/img/edu/desktop/%1.png").arg(p.name));
        EXPECT_EQ(image.size(), p.size);
    }
    EXPECT_FALSE(QFile::exists(":/theme/quarn2/img/edu/desktop/channelbtn_icon_down.png"));
}
