// The share-area frame, its countdown and its click and key layers.
#include <QSignalSpy>
#include <QTimer>

#include "roomweb/desktop/edu/dscountdownwidget.h"
#include "roomweb/desktop/edu/dslayerwidgets.h"
#include "roomweb/desktop/edu/dspresenterpromptframe.h"
#include "roomweb/desktop/tests/edufixture.h"

namespace {

// Each test starts with the frame around kArea in mode 1, the fixed area. The frame is the area
// widened by 100 on every side, so it sits at the origin and frame coordinates equal global ones.
class FrameTest : public EduTest {
protected:
    // The area (100, 100) to (899, 699) as a fixed area.
    FrameTest() { frame.setShareRect(kArea, 1); }
    // A frame point, global, as the frame paints and tests it.
    QPoint global(int x, int y) const { return frame.geometry().topLeft() + QPoint(x, y); }
    // Drags from the global point `from` to `to` with the left button.
    void dragArea(const QPoint& from, const QPoint& to) {
        // The hover comes first so the hit flags are set where the press lands.
        hover(&frame, from);
        press(&frame, from);
        drag(&frame, to);
    }

    // kArea is 800 by 600 pixels.
    static inline const QRect kArea{QPoint(100, 100), QPoint(899, 699)};
    DsPresenterPromptFrame frame{nullptr};
};

// The outline's red, over the band's near-clear black or over itself (where the line
// just outside the area lies in the red band).
bool isRed(const QColor& c) {
    // The tolerances let red blended over the nearly clear band still count, as long as its alpha
    // stays at 198 or more.
    return c.red() >= 250 && c.green() <= 5 && c.blue() <= 5 && c.alpha() >= 198;
}

// An image is clear only if every pixel is fully transparent, and an empty image counts as clear.
bool isClear(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

}  // namespace

// The geometry is (100,100)-(899,699) widened by 100, giving 1000 by 800 at the origin, and
// promptGeometry reports the area as x,y,width,height.
TEST_F(FrameTest, TakesTheAreaWith100PixelsAroundAndShowsItsGeometry) {
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.geometry(), QRect(0, 0, 1000, 800));
    EXPECT_EQ(frame.property("promptGeometry").toString(), "100,100,800,600");
    EXPECT_EQ(frame.countdown()->isVisible(), false);

    DsPresenterPromptFrame fresh(nullptr);
    // With no area set, the frame covers the fake primary screen of 1920 by 1080 and stays hidden.
    EXPECT_EQ(fresh.geometry(), QRect(0, 0, 1920, 1080)) << "the primary screen at first";
    EXPECT_TRUE(fresh.isHidden());
}

// Setting the same area and mode again is ignored, so the frame neither shows nor moves back. A
// new mode with the same area re-applies the geometry and shows the frame.
TEST_F(FrameTest, AnEqualAreaAndModeChangeNothing) {
    QSignalSpy moved(&frame, &DsPresenterPromptFrame::sigPromptGeomotryChanged);
    frame.move(5, 5);
    frame.hide();
    frame.setShareRect(kArea, 1);
    EXPECT_TRUE(frame.isHidden());
    EXPECT_EQ(frame.pos(), QPoint(5, 5));
    frame.setShareRect(kArea, 2);
    EXPECT_TRUE(frame.isVisible()) << "a new mode is taken";
    EXPECT_EQ(frame.geometry(), QRect(0, 0, 1000, 800));
    EXPECT_EQ(moved.count(), 0) << "only the presenter's changes are told";
}

TEST_F(FrameTest, HitFlagsAndCursorsFollowTheMouseInTheFixedArea) {
    // The frame rectangle (the area widened by 4) is (96, 96) to (903, 703) in the frame;
    // the handle (59 x 7) stands at (470, 93) above the area's centre 499.
    struct Case {
        const char* where;
        QPoint at;  // frame coordinates
        int flags;
        Qt::CursorShape cursor;
    };
    // The flags are 1 left, 2 right, 4 top and 8 bottom, combined at corners. For example,
    // (893,106) lies in both the right and the top zones, giving 2|4 and the back-diagonal cursor.
    const Case cases[] = {
        {"the handle", QPoint(480, 95), DsPresenterPromptFrame::HitMove, Qt::SizeAllCursor},
        {"top-left corner", QPoint(100, 100), 1 | 4, Qt::SizeFDiagCursor},
        {"bottom-right corner", QPoint(900, 700), 2 | 8, Qt::SizeFDiagCursor},
        {"bottom-left corner", QPoint(96, 703), 1 | 8, Qt::SizeBDiagCursor},
        {"top-right corner", QPoint(893, 106), 2 | 4, Qt::SizeBDiagCursor},
        {"left edge", QPoint(106, 400), 1, Qt::SizeHorCursor},
        {"right edge", QPoint(903, 400), 2, Qt::SizeHorCursor},
        {"top edge", QPoint(300, 96), 4, Qt::SizeVerCursor},
        {"bottom edge", QPoint(300, 693), 8, Qt::SizeVerCursor},
        {"inside", QPoint(300, 400), 0, Qt::ArrowCursor},
        {"outside", QPoint(50, 400), 0, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The hovers follow one another with no reset, so each must set the flags and cursor anew.
        hover(&frame, global(c.at.x(), c.at.y()));
        EXPECT_EQ(frame.hitFlags(), c.flags);
        EXPECT_EQ(frame.cursor().shape(), c.cursor);
    }
}

TEST_F(FrameTest, DraggingEdgesResizesDownTo320By240AndNoFurtherThanTheScreen) {
    struct Case {
        const char* name;
        QPoint from;  // frame coordinates
        QPoint by;
        QRect result;
    };
    // The minimum is 320 by 240. Left +1000 would pass the right edge, so the left stops at
    // 899−320+1 = 580. Left −500 gives −400, which is held at the screen's 0. Top +1000 stops at
    // 699−240+1 = 460, and bottom +900 is held at 1079.
    const Case cases[] = {
        {"left edge +1000", QPoint(100, 400), QPoint(1000, 0),
         QRect(QPoint(580, 100), QPoint(899, 699))},
        {"left edge -50", QPoint(100, 400), QPoint(-50, 0),
         QRect(QPoint(50, 100), QPoint(899, 699))},
        {"left edge past the screen", QPoint(100, 400), QPoint(-500, 0),
         QRect(QPoint(0, 100), QPoint(899, 699))},
        {"right edge -1000", QPoint(900, 400), QPoint(-1000, 0),
         QRect(QPoint(100, 100), QPoint(419, 699))},
        {"top edge +1000", QPoint(400, 100), QPoint(0, 1000),
         QRect(QPoint(100, 460), QPoint(899, 699))},
        {"bottom edge past the screen", QPoint(400, 700), QPoint(0, 900),
         QRect(QPoint(100, 100), QPoint(899, 1079))},
        {"bottom-right corner", QPoint(900, 700), QPoint(20, 30),
         QRect(QPoint(100, 100), QPoint(919, 729))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The area is reset on every case because the frame is shared across all the cases.
        frame.setShareRect(kArea, 1);
        QSignalSpy moved(&frame, &DsPresenterPromptFrame::sigPromptGeomotryChanged);
        const QPoint from = global(c.from.x(), c.from.y());
        dragArea(from, from + c.by);
        EXPECT_EQ(frame.shareRect(), c.result);
        // Each drag raises the change signal exactly once, carrying the new area.
        ASSERT_EQ(moved.count(), 1);
        EXPECT_EQ(moved.at(0).at(0).toRect(), c.result);
        // The frame follows the area and stays 100 pixels around it.
        EXPECT_EQ(frame.geometry(), c.result.adjusted(-100, -100, 100, 100));
        // Releasing after the checks means the next case does not start mid-press.
        release(&frame, from + c.by);
    }
}

TEST_F(FrameTest, AResizeNearTheScreensEdgeStillLeavesTheSmallestArea) {
    // Against the right edge of the screen: the left edge stops 320 pixels before it.
    frame.setShareRect(QRect(QPoint(1500, 100), QPoint(1919, 699)), 1);
    QPoint from = global(104, 400);
    dragArea(from, from + QPoint(900, 0));
    EXPECT_EQ(frame.shareRect(), QRect(QPoint(1600, 100), QPoint(1919, 699)));
    release(&frame, from);

    // An area reaching beyond the screen: the moving right edge is held on the screen
    // and then at the smallest width, and nothing cuts the area below it.
    frame.setShareRect(QRect(QPoint(1700, 100), QPoint(2099, 699)), 1);
    // Frame x 500 is the area's right edge in global coordinates. 2099−100 = 1999 is held at the
    // screen's 1919 and then raised to 1700+319 = 2019 so the width stays at the 320 minimum.
    from = global(500, 400);
    dragArea(from, from + QPoint(-100, 0));
    EXPECT_EQ(frame.shareRect(), QRect(QPoint(1700, 100), QPoint(2019, 699)));
    EXPECT_EQ(frame.shareRect().width(), 320);
}

TEST_F(FrameTest, TheHandleMovesTheAreaWholeAndStopsAtTheScreensEdges) {
    struct Case {
        const char* name;
        QPoint by;
        QPoint topLeft;
        const char* debug;
    };
    // Far moves are held on the screen, so the right and bottom limits are 1920−800 = 1120 and
    // 1080−600 = 480. Each move logs the new area as "x,y w,h".
    const Case cases[] = {
        {"a little", QPoint(30, -40), QPoint(130, 60), "130,60 800,600\n"},
        {"far left and up", QPoint(-5000, -5000), QPoint(0, 0), "0,0 800,600\n"},
        {"far right and down", QPoint(5000, 5000), QPoint(1120, 480), "1120,480 800,600\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.setShareRect(kArea, 1);
        const QPoint from = global(480, 95);
        dragArea(from, from + c.by);
        EXPECT_EQ(frame.shareRect(), QRect(c.topLeft, QSize(800, 600)));
        // The check looks at the last debug line, which comes from this case's drag.
        ASSERT_FALSE(wt::debugOutput().empty());
        EXPECT_EQ(wt::debugOutput().back(), c.debug);
        release(&frame, from + c.by);
    }
}

TEST_F(FrameTest, PressesOutsideTheZonesOtherButtonsAndAFollowedWindowMoveNothing) {
    struct Case {
        const char* name;
        int mode;
        QPoint at;  // frame coordinates
        Qt::MouseButton button;
        int flags;  // under the mouse before the press
    };
    // In mode 2 the frame follows a window and has no zones, so the hit flags are 0. On an edge
    // only the left button starts a resize.
    const Case cases[] = {
        {"inside the area", 1, QPoint(300, 400), Qt::LeftButton, 0},
        {"the right button on an edge", 1, QPoint(100, 400), Qt::RightButton, 1},
        {"a followed window's edge", 2, QPoint(100, 400), Qt::LeftButton, 0},
        {"a followed window's handle place", 2, QPoint(480, 95), Qt::LeftButton, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.setShareRect(kArea, c.mode);
        QSignalSpy moved(&frame, &DsPresenterPromptFrame::sigPromptGeomotryChanged);
        hover(&frame, global(c.at.x(), c.at.y()));
        EXPECT_EQ(frame.hitFlags(), c.flags);
        if (c.mode == 2) {
            EXPECT_EQ(frame.cursor().shape(), Qt::ArrowCursor);
        }
        // The button stays held through the move so that a drag would take place if one had
        // started.
        mouse(&frame, QEvent::MouseButtonPress, global(c.at.x(), c.at.y()), c.button, c.button);
        mouse(&frame, QEvent::MouseMove, global(c.at.x() + 200, c.at.y() + 100), Qt::NoButton,
              c.button);
        EXPECT_EQ(moved.count(), 0);
        EXPECT_EQ(frame.shareRect(), kArea);
        release(&frame, global(c.at.x() + 200, c.at.y() + 100));
    }
}

TEST_F(FrameTest, TheOutlineIsRedCornersInTheFixedAreaAndWholeForAWindow) {
    // e = min(808, 608) / 3 = 202, at most 50: corner arms of 50 pixels.
    struct Probe {
        const char* where;
        QPoint at;  // frame coordinates
        bool redWhenFixed;
        bool redWhenFollowing;
    };
    // The band is the ring from 96 to 99 outside the area, and the corner arms run 50 pixels from
    // 96. So y 145 is red in the fixed area and y 147 is not.
    const Probe probes[] = {
        {"the corner's band", QPoint(97, 97), true, true},
        {"the corner's arm", QPoint(97, 145), true, true},
        {"the band beyond the arm", QPoint(97, 147), false, true},
        {"the line outside the area", QPoint(99, 400), true, true},
        {"the band's middle", QPoint(97, 400), false, true},
        {"inside", QPoint(100, 400), false, false},
        {"outside the band", QPoint(95, 400), false, false},
    };
    // The fixed area is rendered before the mode switch, because setShareRect with mode 2 changes
    // the outline.
    const QImage fixed = render(&frame);
    frame.setShareRect(kArea, 2);
    const QImage following = render(&frame);
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        EXPECT_EQ(isRed(colourAt(fixed, p.at.x(), p.at.y())), p.redWhenFixed);
        EXPECT_EQ(isRed(colourAt(following, p.at.x(), p.at.y())), p.redWhenFollowing);
    }
    EXPECT_EQ(colourAt(fixed, 97, 400), QColor(0, 0, 0, 1)) << "invisible, but takes the mouse";
    EXPECT_EQ(colourAt(fixed, 300, 400).alpha(), 0) << "the area itself is left clear";
    // The handle stands in the fixed area only.
    EXPECT_GT(colourAt(fixed, 499, 95).alpha(), 100);
    EXPECT_EQ(colourAt(following, 499, 95).alpha(), 0);
}

namespace {

// The tip's box: the run of dark pixels through (x, y) in its row and column.
QRect darkRunThrough(const QImage& image, int x, int y) {
    // A dark pixel has alpha 166 and red below 40, which is the tip box's background.
    const auto dark = [&](int px, int py) {
        const QColor c = colourAt(image, px, py);
        return c.alpha() == 166 && c.red() < 40;
    };
    // The runs are grown outward from (x, y) along its row and its column only, so the result
    // matches the box only when the box is a plain rectangle at that row and column.
    int left = x, right = x, top = y, bottom = y;
    while (left > 0 && dark(left - 1, y))
        --left;
    while (right + 1 < image.width() && dark(right + 1, y))
        ++right;
    while (top > 0 && dark(x, top - 1))
        --top;
    while (bottom + 1 < image.height() && dark(x, bottom + 1))
        ++bottom;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// A pixel matches when red and green are within 20 of the wanted colour and alpha is above 200,
// and blue is not compared.
bool hasColour(const QImage& image, const QRect& box, const QColor& wanted) {
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (qAbs(colourAt(image, x, y).green() - wanted.green()) < 20 &&
                qAbs(colourAt(image, x, y).red() - wanted.red()) < 20 &&
                colourAt(image, x, y).alpha() > 200)
                return true;
    return false;
}

}  // namespace

TEST_F(FrameTest, ResizingShowsTheSizeAboveTheFrameOrInsideAtTheScreenTop) {
    struct Case {
        const char* name;
        QRect area;
        QRect box;  // frame coordinates, the rounded corners aside
        bool secondLine;
    };
    const Case cases[] = {
        {"1024 x 768: two lines", QRect(200, 200, 1024, 768), QRect(96, 42, 155, 50), true},
        {"800 x 600: one line", QRect(200, 200, 800, 600), QRect(96, 62, 130, 30), false},
        {"at the screen's top: inside", QRect(200, 5, 800, 600), QRect(102, 102, 130, 30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.setShareRect(c.area, 1);
        // The area's left edge in frame coordinates plus 4 lies in the left edge zone, so the
        // press starts a resize.
        const QPoint edge = global(c.area.left() - frame.x() + 4, 400);  // on the left edge zone
        hover(&frame, edge);
        press(&frame, edge);
        // The image is rendered while the press is still held, because the tips show only during a
        // resize.
        const QImage image = render(&frame);
        release(&frame, edge);
        // Rows and columns 5 pixels in are clear of the rounded corners and of the text.
        const QRect found = darkRunThrough(image, c.box.left() + 5, c.box.top() + 5);
        EXPECT_EQ(found.left(), c.box.left());
        EXPECT_EQ(found.right(), c.box.right());
        EXPECT_EQ(found.top(), c.box.top());
        EXPECT_EQ(found.bottom(), c.box.bottom());
        EXPECT_EQ(hasColour(image, c.box, QColor("#B9EF79")), c.secondLine);
        EXPECT_TRUE(hasColour(image, c.box, QColor("#FFFFFF"))) << "the current size";
        // The preview label in the middle.
        const QPoint centre = c.area.center() - frame.pos();
        // The preview label is checked at a pixel 68 left of the area's centre, where it is black
        // at alpha 100.
        EXPECT_EQ(colourAt(image, centre.x() - 68, centre.y()), QColor(0, 0, 0, 100));
    }
}

TEST_F(FrameTest, TheTipsShowOnlyWhileResizing) {
    const QPoint handle = global(480, 95);
    hover(&frame, handle);
    press(&frame, handle);
    const QImage moving = render(&frame);
    // (499,399) is the area's centre, and a handle press moves the area instead of resizing it, so
    // no label is drawn.
    EXPECT_EQ(colourAt(moving, 499 - 68, 399).alpha(), 0) << "no preview label while moving";
}

TEST_F(FrameTest, TheCountdownStandsInTheAreasMiddleAndEndsAfterThreeTicks) {
    DsCountdownWidget* countdown = frame.countdown();
    QSignalSpy over(&frame, &DsPresenterPromptFrame::sigCountdownOver);
    frame.startCountdown();
    EXPECT_TRUE(countdown->isVisible());
    // The countdown is 150 by 184 and centred on the area's centre, which here is (499,399) in
    // frame coordinates.
    EXPECT_EQ(countdown->size(), QSize(150, 184));
    EXPECT_EQ(countdown->geometry().center(), QPoint(499, 399) - frame.pos());
    // findChild returns the first QTimer child, so the countdown is taken to have one timer.
    auto* timer = countdown->findChild<QTimer*>();
    ASSERT_TRUE(timer && timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);

    const QImage three = render(countdown);
    // Two ticks pass without the over signal, and the third ends the countdown.
    for (int tick = 1; tick <= 2; ++tick) {
        fire(timer);
        EXPECT_EQ(over.count(), 0);
    }
    const QImage one = render(countdown);
    EXPECT_NE(three, one) << "another digit";
    fire(timer);
    EXPECT_EQ(over.count(), 1);
    EXPECT_FALSE(countdown->isVisible());
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(isClear(render(countdown))) << "nothing once over";
}

TEST_F(FrameTest, ResetHidesTheCountdownAndEndsThePress) {
    frame.startCountdown();
    hover(&frame, global(100, 400));
    press(&frame, global(100, 400));
    // The reset comes mid-press with the countdown running, and it clears the mode, the hit flags
    // and the countdown together.
    frame.resetState();
    EXPECT_EQ(frame.mode(), 0);
    EXPECT_EQ(frame.hitFlags(), 0);
    EXPECT_FALSE(frame.countdown()->isVisible());
}

TEST_F(FrameTest, TheClickAndKeyLayersStayHiddenAndIdle) {
    auto* cursor = frame.findChild<DsCursorLayerWidget*>();
    auto* keys = frame.findChild<DsKeyboardLayerWidget*>();
    ASSERT_TRUE(cursor && keys);
    EXPECT_FALSE(cursor->isVisible());
    EXPECT_FALSE(keys->isVisible());
    // The key layer is its own top-level window, unlike the cursor layer.
    EXPECT_TRUE(keys->isWindow());
    EXPECT_EQ(cursor->size(), QSize(46, 46));
    for (QWidget* layer : {static_cast<QWidget*>(cursor), static_cast<QWidget*>(keys)}) {
        for (QTimer* t : layer->findChildren<QTimer*>())
            EXPECT_FALSE(t->isActive()) << "no timer while hidden";
    }
    // Shown, the key layer fades out in twenty 50 ms steps.
    keys->show();
    QTimer* fade = keys->findChild<QTimer*>();
    ASSERT_TRUE(fade && fade->isActive());
    EXPECT_EQ(fade->interval(), 50);
    // The timer is fired at most 25 times, stopping as soon as it goes inactive, which is expected
    // after twenty steps.
    for (int i = 0; i < 25 && fade->isActive(); ++i)
        fire(fade);
    EXPECT_FALSE(fade->isActive());
    EXPECT_LT(keys->windowOpacity(), 0.1);
    keys->hide();

    cursor->show();
    QTimer* hideTimer = nullptr;
    // The 1000 ms timer is picked out among the cursor layer's timers, and the last one with that
    // interval wins.
    for (QTimer* t : cursor->findChildren<QTimer*>())
        if (t->interval() == 1000)
            hideTimer = t;
    ASSERT_TRUE(hideTimer && hideTimer->isActive());
    // Five ticks with no press pass, and then the cursor layer must be hidden.
    for (int i = 0; i < 5; ++i)
        fire(hideTimer);
    EXPECT_FALSE(cursor->isVisible()) << "five seconds unpressed";
    EXPECT_FALSE(hideTimer->isActive());
}
