// "Edu" and "DsDesktop": shares as a page starts and ends them, the presenter controller
// behind them, the monitor data and the window rectangle for pages.
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "gexfw/testing.h"
#include "roomweb/core/moduleregistration.h"
#include "roomweb/desktop/edu/dscountdownwidget.h"
#include "roomweb/desktop/edu/dsdesktop.h"
#include "roomweb/desktop/edu/dspresentercontroler.h"
#include "roomweb/desktop/edu/dspresenteroutertoolbar.h"
#include "roomweb/desktop/edu/dspresenterpromptframe.h"
#include "roomweb/desktop/edu/dswindowselector.h"
#include "roomweb/desktop/edu/edumodule.h"
#include "roomweb/desktop/tests/edufixture.h"
#include "tests/support/realclock.h"

namespace {

// Builds one entry of the list that geomotryChanged carries: the monitor index, then the left,
// top, right and bottom edges as unsigned values, right and bottom inclusive, so an 800 x 600 area
// at (560, 240) ends at 1359 and 839.
QVariantList geometryList(int index, uint l, uint t, uint r, uint b) {
    return {QVariant(index), QVariant(l), QVariant(t), QVariant(r), QVariant(b)};
}

// Every accessor goes through desktop(), so the module is made at most once per test and all of
// them see the same desktop, controller, toolbar and frame.
class DesktopTest : public EduTest {
protected:
    DesktopTest() = default;

    // The objects as the root makes them, made on the first call (after a test set the
    // monitors).
    DsDesktop* desktop() {
        // The module is made lazily so that a test can call setScreen or setMonitors first; the
        // desktop then reads those monitors when the module makes it.
        if (!m_edu)
            m_edu = std::make_unique<EduModule>(&root);
        return m_edu->desktop();
    }
    EduModule* edu() {
        // Called only to make the module if no accessor has made it yet.
        desktop();
        return m_edu.get();
    }
    // controler() answers null while no share runs, so toolbar() and frame() may only be used
    // during a share.
    DsPresenterControler* controler() { return desktop()->controler(); }
    DsPresenterOuterToolbar* toolbar() { return controler()->toolbar(); }
    DsPresenterPromptFrame* frame() { return controler()->frame(); }
    // One step of following, as the 30 ms timer runs it.
    void followStep() { QMetaObject::invokeMethod(controler(), "_onFollowTarget"); }
    // A share following `window`, picked as the presenter picks it.
    void followWindow(HWND window) {
        // Mode 1 starts by showing the window picker, with no toolbar or frame until a window is
        // picked.
        ASSERT_TRUE(desktop()->setShareMode(1));
        RECT r{};
        GetWindowRect(window, &r);
        DsWindowSelector* picker = toolbar()->windowSelector();
        // Five pixels in from the window's top-left corner, so the point lies inside the window
        // and not on its edge; the hover comes before the press, as a real mouse would do.
        const QPoint inside(r.left + 5, r.top + 5);
        hover(picker, inside);
        press(picker, inside);
    }
    // The debounced rectangle settles now.
    void settle() {
        // The desktop's first QTimer child is the debounce that holds back the area list. Stopping
        // it and calling realUpdateGeo emits the list at once instead of after a second. If the
        // timer is not running, nothing is pending and nothing is emitted.
        auto* debounce = desktop()->findChild<QTimer*>();
        if (debounce->isActive()) {
            debounce->stop();
            desktop()->realUpdateGeo();
        }
    }

    // The module publishes itself on this object as the property "Edu".
    QObject root;
    std::unique_ptr<EduModule> m_edu;
};

}  // namespace

// Before any share, Edu and DsDesktop are reachable by property and object name, and the desktop
// is a child of the module.
TEST_F(DesktopTest, EduPublishesItselfAndItsDesktopObject) {
    EXPECT_EQ(root.property("Edu").value<QObject*>(), edu());
    EXPECT_EQ(edu()->objectName(), "Edu");
    EXPECT_EQ(edu()->property("DsDesktop").value<QObject*>(), desktop());
    EXPECT_EQ(desktop()->objectName(), "DsDesktop");
    EXPECT_EQ(desktop()->parent(), edu());
    EXPECT_EQ(controler(), nullptr) << "no share yet";
}

// Shows the order a page sees for a fixed share: the frame and countdown first, the area list
// after a second and the start after three seconds.
TEST_F(DesktopTest, AFixedShareTellsTheCentredAreaAfterASecondAndStartsAfterThree) {
    QSignalSpy geometry(desktop(), &DsDesktop::geomotryChanged);
    QSignalSpy started(desktop(), &DsDesktop::start);
    const QElapsedTimer clock = realclock::startPastAHalfSecond();
    // Mode 0 is the fixed area. The controller reports it as mode 1, and the fixed button stays
    // checked but disabled because it is already the mode in use.
    ASSERT_TRUE(desktop()->setShareMode(0));
    EXPECT_TRUE(toolbar()->isVisible());
    EXPECT_EQ(toolbar()->pos(), QPoint(862, 0));
    EXPECT_FALSE(toolbar()->fixedModeButton()->isEnabled());
    EXPECT_TRUE(toolbar()->fixedModeButton()->isChecked());
    EXPECT_TRUE(frame()->isVisible());
    // An 800 x 600 area centred on the whole 1920 x 1080 screen, not on the work area that ends at
    // 1040: left = (1920 - 800) / 2 = 560 and top = (1080 - 600) / 2 = 240, so the inclusive
    // corners are 560 + 799 = 1359 and 240 + 599 = 839.
    EXPECT_EQ(frame()->shareRect(), QRect(QPoint(560, 240), QPoint(1359, 839)));
    EXPECT_EQ(frame()->mode(), 1);
    EXPECT_TRUE(frame()->countdown()->isVisible());

    // Only lower bounds on the clock: a loaded machine stretches every wait. That the list
    // comes well before the three seconds shows in the start not having come yet.
    ASSERT_TRUE(geometry.wait(5000));
    EXPECT_GE(clock.elapsed(), 1000);
    // The list arrives while the three-second countdown is still running.
    EXPECT_EQ(started.count(), 0);
    ASSERT_EQ(geometry.count(), 1);
    EXPECT_EQ(geometry.at(0).at(0).toList(), geometryList(0, 560, 240, 1359, 839));

    ASSERT_TRUE(started.wait(5000));
    EXPECT_GE(clock.elapsed(), 3000);
    EXPECT_EQ(started.count(), 1);
    // A list is sent only when the area changes, so the start does not bring a second one.
    EXPECT_EQ(geometry.count(), 1) << "the area did not change";
    desktop()->endShare();
}

// By the real clock, the waits a page sees end no sooner than a second, started together:
// the area list after the last change, and each digit of the countdown (one here).
TEST_F(DesktopTest, TheAreaListAndEachDigitWaitAWholeSecond) {
    // A countdown with no parent, started by hand, so its one-second digit can be timed beside the
    // area list.
    DsCountdownWidget countdown(nullptr);
    QSignalSpy over(&countdown, &DsCountdownWidget::sigCountdownOver);
    QSignalSpy geometry(desktop(), &DsDesktop::geomotryChanged);
    // Each wait records the elapsed time at which its spy first held a signal; -1 means the signal
    // has not come yet.
    struct Wait {
        const char* name;
        const QSignalSpy& ended;
        qint64 at = -1;
    };
    Wait waits[] = {{"area list", geometry}, {"digit", over}};
    const QElapsedTimer clock = realclock::startPastAHalfSecond();
    // A change to the area starts the one-second wait before the list is emitted.
    desktop()->on_sigPromptGeomotryChanged(QRect(10, 10, 800, 600));
    countdown.start(1);
    // qWaitFor keeps the event loop running and polls until both waits have a time, for at most
    // five seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            bool all = true;
            for (Wait& w : waits) {
                if (w.at < 0 && !w.ended.isEmpty())
                    w.at = clock.elapsed();
                // The loop keeps polling until every wait has recorded a time.
                all = all && w.at >= 0;
            }
            return all;
        },
        5000));
    for (const Wait& w : waits) {
        SCOPED_TRACE(w.name);
        // Each wait must end no sooner than 1000 ms after the shared start; only a lower bound is
        // checked, because a slow machine stretches every wait.
        EXPECT_GE(w.at, 1000);
    }
}

// The fixed area is kept inside the screen, and the list is reported in the screen's physical
// pixels even when Qt works in logical ones.
TEST_F(DesktopTest, AFixedAreaIsCentredInsideTheScreenAndToldInTheScreensPixels) {
    struct Case {
        const char* name;
        // A scale of 0 switches high-DPI scaling off; setHighDpi is then given a factor of 1.0.
        qreal scale;  // 0: no scaling
        LONG width, height;
        QRect area;  // logical pixels
        QVariantList told;
    };
    // In the first case the area is larger than an 800 x 600 screen, so it is cut to five pixels
    // inside each edge: 800 - 5 - 1 = 794. In the second case 1920 x 1080 at 1.5 is 1280 x 720
    // logical, and the area is centred at ((1280 - 800) / 2, (720 - 600) / 2) = (240, 60). It is
    // reported as 240 x 1.5 = 360 and (1039 + 1) x 1.5 - 1 = 1559, with the same rule for the top
    // and bottom.
    const Case cases[] = {
        {"a screen smaller than the area keeps five pixels inside", 0, 800, 600,
         QRect(QPoint(5, 5), QPoint(794, 594)), geometryList(0, 5, 5, 794, 594)},
        {"at 150 % the list is in the screen's pixels", 1.5, 1920, 1080,  // 1280 x 720 logical
         QRect(QPoint(240, 60), QPoint(1039, 659)), geometryList(0, 360, 90, 1559, 989)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gexfw::testing::setHighDpi(c.scale != 0, c.scale != 0 ? c.scale : 1.0);
        setScreen(c.width, c.height);
        ASSERT_TRUE(desktop()->setShareMode(0));
        EXPECT_EQ(frame()->shareRect(), c.area);
        // The spy is made after the share starts, so only the list that settle() emits is counted.
        QSignalSpy geometry(desktop(), &DsDesktop::geomotryChanged);
        settle();
        ASSERT_EQ(geometry.count(), 1);
        EXPECT_EQ(geometry.at(0).at(0).toList(), c.told);
        desktop()->endShare();
        // Runs the deferred deletes of the ended share's windows before the next case starts a new
        // share under a different scale.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Modes other than 0 and 1 are refused without making a controller. While a share runs, any second
// start is refused and leaves the controller and its mode as they were.
TEST_F(DesktopTest, OnlyModesZeroAndOneStartAndOnlyWithoutAShare) {
    for (int mode : {2, -1, 100}) {
        SCOPED_TRACE(mode);
        EXPECT_FALSE(desktop()->setShareMode(mode));
        EXPECT_EQ(controler(), nullptr);
    }
    ASSERT_TRUE(desktop()->setShareMode(0));
    DsPresenterControler* running = controler();
    EXPECT_FALSE(desktop()->setShareMode(0));
    EXPECT_FALSE(desktop()->setShareMode(1));
    EXPECT_EQ(controler(), running);
    EXPECT_EQ(controler()->mode(), 1);
}

TEST_F(DesktopTest, EndingAShareRemovesItsWindowsAndTellsThePageEvenWithoutOne) {
    QSignalSpy stopped(desktop(), &DsDesktop::stop);
    // stop is emitted even when no share runs, so a page always hears that sharing ended.
    desktop()->endShare();
    EXPECT_EQ(stopped.count(), 1) << "no share running";

    ASSERT_TRUE(desktop()->setShareMode(0));
    // QPointer becomes null once its widget is deleted. The ended share hands its windows to
    // deleteLater, so they disappear only after the deferred deletes run.
    QPointer<QWidget> bar = toolbar();
    QPointer<QWidget> area = frame();
    desktop()->endShare();
    EXPECT_EQ(stopped.count(), 2);
    EXPECT_EQ(controler(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bar.isNull());
    EXPECT_TRUE(area.isNull());
    // The debounce has stopped, so no list can still arrive for the ended share.
    EXPECT_FALSE(desktop()->findChild<QTimer*>()->isActive()) << "no rectangle follows";
    EXPECT_TRUE(desktop()->setShareMode(0)) << "a new share may start";
}

TEST_F(DesktopTest, TheStopButtonEndsTheShareOnceItsClickIsOver) {
    ASSERT_TRUE(desktop()->setShareMode(0));
    QSignalSpy stopped(desktop(), &DsDesktop::stop);
    QPointer<DsStopConfirmButton> stop = toolbar()->findChild<DsStopConfirmButton*>("OuterStopBtn");
    // The click ends the share before it returns: stop has been emitted and the controller is
    // gone. The button itself lives until the deferred deletes run.
    stop->button()->click();
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(controler(), nullptr);
    EXPECT_FALSE(stop.isNull()) << "not inside its own handler";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(stop.isNull());
}

// Each drag step inside the debounce second starts the wait again, so five steps produce one list,
// for the area where the drag ended.
TEST_F(DesktopTest, SmallStepsWithinASecondGiveOneListForTheLastArea) {
    ASSERT_TRUE(desktop()->setShareMode(0));
    QSignalSpy geometry(desktop(), &DsDesktop::geomotryChanged);
    // The presenter drags the handle in steps of 10 pixels, 100 ms apart.
    DsPresenterPromptFrame* f = frame();
    // x = 959 is the middle of 560..1359 rounded down, and y = 236 is four pixels above the area's
    // top edge at 240, where the handle is.
    const QPoint handle(959, 236);  // above the area's centre, on the handle
    hover(f, handle);
    press(f, handle);
    // The timer is restarted at every step, so after the wait it measures the time since the last
    // step, not the first.
    QElapsedTimer sinceLastStep;
    for (int step = 1; step <= 5; ++step) {
        if (step > 1)
            QTest::qWait(100);
        sinceLastStep.start();
        drag(f, handle + QPoint(10 * step, 0));
    }
    release(f, handle + QPoint(50, 0));
    ASSERT_TRUE(geometry.wait(5000));
    // At least a second after the last step shows that each step restarted the wait.
    EXPECT_GE(sinceLastStep.elapsed(), 1000);
    // A further 200 ms in which no second list may arrive.
    QTest::qWait(200);
    ASSERT_EQ(geometry.count(), 1);
    // The area moved 50 pixels right, so left and right become 560 + 50 = 610 and 1359 + 50 =
    // 1409, and top and bottom stay the same.
    EXPECT_EQ(geometry.at(0).at(0).toList(), geometryList(0, 610, 240, 1409, 839));
    desktop()->endShare();
}

TEST_F(DesktopTest, AChosenWindowIsFollowedAndFrozenWhileHiddenSmallOrAway) {
    // A 640 x 480 window at (200, 150) gives the inclusive rectangle (200, 150) to (200 + 639, 150
    // + 479) = (839, 629).
    HWND lesson = makeWindow(200, 150, 640, 480);
    QSignalSpy chosen(desktop(), &DsDesktop::sigWindowSelected);
    followWindow(lesson);
    EXPECT_EQ(chosen.count(), 1);
    // Mode 2 means a window is being followed. In that mode the fixed button is enabled so the
    // presenter can switch back.
    EXPECT_EQ(controler()->mode(), 2);
    EXPECT_EQ(controler()->followedWindow(), lesson);
    EXPECT_TRUE(toolbar()->isVisible());
    EXPECT_TRUE(toolbar()->windowModeButton()->isChecked());
    EXPECT_TRUE(toolbar()->fixedModeButton()->isEnabled());
    EXPECT_TRUE(frame()->countdown()->isVisible());
    EXPECT_EQ(frame()->mode(), 2);

    // Runs one following step now instead of waiting for the 30 ms timer.
    followStep();
    const QRect first(QPoint(200, 150), QPoint(839, 629));
    EXPECT_EQ(controler()->currentRect(), first);
    EXPECT_EQ(frame()->shareRect(), first);

    struct Step {
        const char* name;
        std::function<void()> change;
        QRect area;  // after the step
        // told is true when the step emitted sigPromptGeomotryChanged. A frozen step keeps the
        // previous area and emits nothing.
        bool told;   // the step reached its end (a frozen one does not)
    };
    // A window at x = 1500 that is 640 wide would end at 2139; it is cut to 1920 - 5 - 1 = 1914,
    // five pixels inside the screen. While the window is minimised, hidden, only 32 pixels high or
    // off the screen, the area stays where it was. Moves made during a freeze show up at the next
    // step that is not frozen.
    const Step steps[] = {
        {"moved", [&] { MoveWindow(lesson, 300, 200, 640, 480, TRUE); },
         QRect(QPoint(300, 200), QPoint(939, 679)), true},
        {"beyond the screen's right: cut 5 pixels inside",
         [&] { MoveWindow(lesson, 1500, 200, 640, 480, TRUE); },
         QRect(QPoint(1500, 200), QPoint(1914, 679)), true},
        {"minimised",
         [&] {
             ShowWindow(lesson, SW_MINIMIZE);
             MoveWindow(lesson, 10, 10, 640, 480, TRUE);
         },
         QRect(QPoint(1500, 200), QPoint(1914, 679)), false},
        {"restored", [&] { ShowWindow(lesson, SW_RESTORE); },
         QRect(QPoint(10, 10), QPoint(649, 489)), true},
        {"hidden",
         [&] {
             ShowWindow(lesson, SW_HIDE);
             MoveWindow(lesson, 20, 20, 640, 480, TRUE);
         },
         QRect(QPoint(10, 10), QPoint(649, 489)), false},
        {"shown", [&] { ShowWindow(lesson, SW_SHOW); }, QRect(QPoint(20, 20), QPoint(659, 499)),
         true},
        {"32 pixels high", [&] { MoveWindow(lesson, 30, 30, 640, 32, TRUE); },
         QRect(QPoint(20, 20), QPoint(659, 499)), false},
        {"off the screen", [&] { MoveWindow(lesson, 3000, 30, 640, 480, TRUE); },
         QRect(QPoint(20, 20), QPoint(659, 499)), false},
        {"back", [&] { MoveWindow(lesson, 40, 40, 640, 480, TRUE); },
         QRect(QPoint(40, 40), QPoint(679, 519)), true},
    };
    QSignalSpy area(controler(), &DsPresenterControler::sigPromptGeomotryChanged);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        // Clearing the spy before each step makes the count belong to that step alone.
        area.clear();
        followStep();
        EXPECT_EQ(controler()->currentRect(), s.area);
        EXPECT_EQ(frame()->shareRect(), s.area);
        EXPECT_EQ(area.count(), s.told ? 1 : 0);
    }
    area.clear();
    followStep();
    // An unchanged, visible window still emits the area once per step.
    EXPECT_EQ(area.count(), 1) << "told at every step, changed or not";
    auto* timer = controler()->findChild<QTimer*>();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 30);
    desktop()->endShare();
}

// The state of the followed child's top-level window decides the freeze. A move of the child while
// its parent is minimised does not reach the area.
TEST_F(DesktopTest, AChildWindowIsFrozenWhileItsTopLevelWindowIsMinimised) {
    HWND top = makeWindow(100, 100, 800, 600);
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_VISIBLE, 10, 10, 400, 300, top, nullptr,
                                 nullptr, nullptr);
    followWindow(top);
    // Picks the child directly through the slot that the picker's selection calls.
    QMetaObject::invokeMethod(controler(), "onSigWindowModeSelected", Q_ARG(HWND, child));
    followStep();
    // The child sits 10 pixels into its parent at (100, 100), so it spans 110..110 + 399 = 509 and
    // 110..110 + 299 = 409.
    EXPECT_EQ(controler()->currentRect(), QRect(QPoint(110, 110), QPoint(509, 409)));
    ShowWindow(top, SW_MINIMIZE);
    MoveWindow(child, 50, 50, 400, 300, TRUE);
    followStep();
    EXPECT_EQ(controler()->currentRect(), QRect(QPoint(110, 110), QPoint(509, 409)));
    desktop()->endShare();
}

TEST_F(DesktopTest, AClosedWindowTurnsTheShareIntoAFixedAreaWithinAStep) {
    HWND lesson = makeWindow(200, 150, 640, 480);
    followWindow(lesson);
    followStep();
    QSignalSpy area(controler(), &DsPresenterControler::sigPromptGeomotryChanged);
    QSignalSpy preStart(controler(), &DsPresenterControler::sigPreStart);
    // The next step finds the window gone. The share then becomes a fixed area at the window's
    // last rectangle, the following timer stops, and the area is emitted once without a new
    // countdown.
    DestroyWindow(lesson);
    followStep();
    EXPECT_EQ(controler()->mode(), 1);
    EXPECT_EQ(controler()->followedWindow(), nullptr);
    EXPECT_EQ(controler()->currentRect(), QRect(QPoint(200, 150), QPoint(839, 629)));
    EXPECT_EQ(frame()->mode(), 1);
    EXPECT_FALSE(controler()->findChild<QTimer*>()->isActive());
    EXPECT_TRUE(toolbar()->fixedModeButton()->isChecked());
    EXPECT_FALSE(toolbar()->fixedModeButton()->isEnabled());
    EXPECT_FALSE(toolbar()->windowModeButton()->isChecked());
    EXPECT_EQ(area.count(), 1);
    EXPECT_EQ(preStart.count(), 0) << "no new countdown";
    desktop()->endShare();
}

TEST_F(DesktopTest, SwitchingModesDuringAShareNeedsNoNewCountdown) {
    HWND lesson = makeWindow(200, 150, 640, 480);
    HWND other = makeWindow(1000, 100, 500, 400);
    ASSERT_TRUE(desktop()->setShareMode(0));
    QSignalSpy preStart(controler(), &DsPresenterControler::sigPreStart);
    // Clicking the window button during a fixed share opens the picker again. (300, 300) lies
    // inside the first window, which spans 200..839 by 150..629.
    toolbar()->windowModeButton()->click();
    DsWindowSelector* picker = toolbar()->windowSelector();
    EXPECT_TRUE(picker->isVisible());
    hover(picker, QPoint(300, 300));
    press(picker, QPoint(300, 300));
    EXPECT_EQ(controler()->followedWindow(), lesson);
    followStep();
    EXPECT_EQ(controler()->currentRect(), QRect(QPoint(200, 150), QPoint(839, 629)));

    toolbar()->windowModeButton()->click();
    // (1100, 200) lies inside the second window, which spans 1000..1499 by 100..499.
    hover(picker, QPoint(1100, 200));
    press(picker, QPoint(1100, 200));
    EXPECT_EQ(controler()->followedWindow(), other);

    // This step records the second window's rectangle, which the fixed area then takes over when
    // the fixed button is clicked.
    followStep();
    toolbar()->fixedModeButton()->click();
    EXPECT_EQ(controler()->mode(), 1);
    EXPECT_EQ(controler()->currentRect(), QRect(QPoint(1000, 100), QPoint(1499, 499)))
        << "the fixed area starts where the window was";
    // None of these mode changes starts a new countdown.
    EXPECT_EQ(preStart.count(), 0);
    desktop()->endShare();
}

TEST_F(DesktopTest, ACancelledPickingLeavesTheShareUntilThePageEndsIt) {
    QSignalSpy cancelled(desktop(), &DsDesktop::sigWindowModeSelectStoped);
    ASSERT_TRUE(desktop()->setShareMode(1));
    DsWindowSelector* picker = toolbar()->windowSelector();
    EXPECT_TRUE(picker->isVisible());
    EXPECT_FALSE(toolbar()->isVisible()) << "no toolbar while picking";
    EXPECT_FALSE(frame()->isVisible());
    // A right-button press on the picker cancels the picking. The controller stays, so the share
    // still counts as running and a new start is refused until endShare.
    press(picker, QPoint(10, 10), Qt::RightButton);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_NE(controler(), nullptr);
    EXPECT_FALSE(desktop()->setShareMode(0));
    desktop()->endShare();
    EXPECT_TRUE(desktop()->setShareMode(0));
}

// Neither the frame's own window nor a null handle is accepted, so the share stays in fixed mode.
TEST_F(DesktopTest, TheFramesOwnWindowIsNeverFollowed) {
    ASSERT_TRUE(desktop()->setShareMode(0));
    QMetaObject::invokeMethod(controler(), "onSigWindowModeSelected",
                              Q_ARG(HWND, reinterpret_cast<HWND>(frame()->winId())));
    QMetaObject::invokeMethod(controler(), "onSigWindowModeSelected", Q_ARG(HWND, nullptr));
    EXPECT_EQ(controler()->mode(), 1);
}

// When the presenter moves the frame, the controller takes that rectangle as its area and passes
// it on unchanged.
TEST_F(DesktopTest, TheAreaMovedByThePresenterIsTheNewFixedArea) {
    ASSERT_TRUE(desktop()->setShareMode(0));
    QSignalSpy area(controler(), &DsPresenterControler::sigPromptGeomotryChanged);
    const QRect moved(QPoint(100, 100), QPoint(899, 699));
    emit frame()->sigPromptGeomotryChanged(moved);
    EXPECT_EQ(controler()->currentRect(), moved);
    ASSERT_EQ(area.count(), 1);
    EXPECT_EQ(area.at(0).at(0).toRect(), moved);
}

// Building a DsDesktop logs the primary monitor's index and scales once. The scale is physical
// size over monitor size, for example 1920 / 1280 = 1.5. A zero-sized monitor logs scales of 0.
// With no monitor nothing is logged and the index stays 0.
TEST_F(DesktopTest, ThePrimaryMonitorsPlaceAndScalesAreLogged) {
    struct Case {
        const char* name;
        std::vector<wt::Monitor> monitors;
        int index;
        const char* line;  // null: none
    };
    const std::vector<Case> cases = {
        {"one monitor",
         {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}},
         0,
         "init dpi, m_index: 0, m_horzScale: 1.000000, m_vertScale: 1.000000, "
         "miex.rcMonitor.right: 1920, miex.rcMonitor.left: 0, miex.rcMonitor.bottom: 1080, "
         "miex.rcMonitor.top: 0, cxPhysical: 1920, cyPhysical: 1080"},
        {"a scaled mode",
         {{{0, 0, 1280, 720}, {0, 0, 1280, 720}, 1920, 1080}},
         0,
         "init dpi, m_index: 0, m_horzScale: 1.500000, m_vertScale: 1.500000, "
         "miex.rcMonitor.right: 1280, miex.rcMonitor.left: 0, miex.rcMonitor.bottom: 720, "
         "miex.rcMonitor.top: 0, cxPhysical: 1920, cyPhysical: 1080"},
        {"an empty monitor",
         {{{0, 0, 0, 0}, {0, 0, 0, 0}, 1920, 1080}},
         0,
         "init dpi, m_index: 0, m_horzScale: 0.000000, m_vertScale: 0.000000, "
         "miex.rcMonitor.right: 0, miex.rcMonitor.left: 0, miex.rcMonitor.bottom: 0, "
         "miex.rcMonitor.top: 0, cxPhysical: 1920, cyPhysical: 1080"},
        {"no monitor", {}, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The monitors are set without the work-area notice, because the desktop made below reads
        // them while it is constructed.
        wt::setMonitors(c.monitors);
        // Clearing the log keeps lines from earlier cases out of the count.
        kzbase::testing::clearLog();
        DsDesktop d(nullptr);
        EXPECT_EQ(d.monitorIndex(), c.index);
        const auto lines = log.find("init dpi");
        if (!c.line) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].textUtf8(), c.line);
        EXPECT_EQ(lines[0].tag, "DsDesktop");
        EXPECT_EQ(lines[0].function, "DsDesktop::_initDpi");
    }
}

// Without the detail log a settled rectangle logs nothing. With it, realUpdateGeo logs the stored
// rectangle and then the one it reports, which are equal here.
TEST_F(DesktopTest, TheDetailLogTellsEachSettledRectangle) {
    ASSERT_TRUE(desktop()->setShareMode(0));
    settle();
    EXPECT_TRUE(log.find("geometry change").empty());
    // Switched on through the meta-object, as a page would do, and off again by a direct call.
    // dsDetailLog() reads the flag.
    QMetaObject::invokeMethod(desktop(), "enableDetailLog", Q_ARG(bool, true));
    EXPECT_TRUE(dsDetailLog());
    desktop()->realUpdateGeo();
    desktop()->enableDetailLog(false);
    const auto lines = log.find("geometry change");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].textUtf8(),
              "geometry change, m_r.l: 560, m_r.t: 240, m_r.r: 1359, m_r.b: 839");
    EXPECT_EQ(lines[1].textUtf8(), "geometry change, rt.l: 560, rt.t: 240, rt.r: 1359, rt.b: 839");
    EXPECT_EQ(lines[0].function, "DsDesktop::realUpdateGeo");
    desktop()->endShare();
}

// A number that is zero, names no window, or is the largest 32-bit value gives four zeros. A
// window gives left, top, right and bottom with right and bottom exclusive: 10 + 100 = 110 and 20
// + 200 = 220.
TEST_F(DesktopTest, WindowRectanglesForPagesAnswerZerosUnlessTheNumberNamesAWindow) {
    HWND lesson = makeWindow(10, 20, 100, 200);
    struct Case {
        const char* name;
        quint32 hwnd;
        QVariantList rect;
    };
    const Case cases[] = {
        {"zero", 0, {0, 0, 0, 0}},
        {"no window", 0x4321, {0, 0, 0, 0}},
        {"the largest number", 0xFFFFFFFFu, {0, 0, 0, 0}},
        {"a window", quint32(reinterpret_cast<uintptr_t>(lesson)), {10, 20, 110, 220}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantList answer;
        // Called through the meta-object, the way a page reaches it.
        QMetaObject::invokeMethod(edu(), "getWindowRect", Q_RETURN_ARG(QVariantList, answer),
                                  Q_ARG(quint32, c.hwnd));
        EXPECT_EQ(answer, c.rect);
    }
    // Without its invisible resize borders where the system knows them.
    wt::setDwmFrameBounds(lesson, {17, 20, 103, 213});
    EXPECT_EQ(edu()->getWindowRect(quint32(reinterpret_cast<uintptr_t>(lesson))),
              (QVariantList{17, 20, 103, 213}));
}

// The export is looked up once per load of the module. Hiding it later changes nothing until the
// modules are unloaded and set up again. The next lookup then fails, and the plain window
// rectangle is answered.
TEST_F(DesktopTest, TheWindowManagersLibraryIsLoadedOnceAndFreedAtUnload) {
    HWND lesson = makeWindow(10, 20, 100, 200);
    wt::setDwmFrameBounds(lesson, {17, 20, 103, 213});
    const quint32 number = quint32(reinterpret_cast<uintptr_t>(lesson));
    EXPECT_EQ(edu()->getWindowRect(number), (QVariantList{17, 20, 103, 213}));

    wt::hideExport("DwmGetWindowAttribute", true);
    EXPECT_EQ(edu()->getWindowRect(number), (QVariantList{17, 20, 103, 213}))
        << "resolved once, kept while loaded";
    lumo::ModuleRegistration::takeBackAll();
    lumo::ModuleRegistration::setUpAll();
    EXPECT_EQ(edu()->getWindowRect(number), (QVariantList{10, 20, 110, 220}))
        << "loaded again after the unload: the export is gone, the window's rectangle answers";

    // With the export visible again and the modules reloaded, the frame bounds are answered once
    // more.
    wt::hideExport("DwmGetWindowAttribute", false);
    lumo::ModuleRegistration::takeBackAll();
    lumo::ModuleRegistration::setUpAll();
    EXPECT_EQ(edu()->getWindowRect(number), (QVariantList{17, 20, 103, 213}));
}
