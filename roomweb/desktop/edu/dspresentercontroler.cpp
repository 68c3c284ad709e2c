/*
 * Runs one share from the presenter's side. The toolbar's choices enter through
 * onSigFixedModeSelected and onSigWindowModeSelected. The first choice resets state and starts the
 * frame's countdown, and the countdown's end and the stop button come back out as sigStart and
 * sigStop. In window mode a 30 ms timer copies the followed window's rectangle, fitted to the
 * screen, into both m_current and m_kept, and m_kept is where a fixed area resumes. Every
 * rectangle change is emitted as sigPromptGeomotryChanged.
 */
#include "roomweb/desktop/edu/dspresentercontroler.h"

#include <QTimer>

#include "roomweb/desktop/edu/dspresenteroutertoolbar.h"
#include "roomweb/desktop/edu/dspresenterpromptframe.h"

namespace {

// A followed window this small or smaller in either direction is not followed.
constexpr int kMaxIgnoredSide = 32;

bool isShown(HWND window) {
    return !IsIconic(window) && IsWindowVisible(window);
}

}  // namespace

DsPresenterControler::DsPresenterControler()
    : m_followTimer(new QTimer(this)),
      m_toolbar(std::make_unique<DsPresenterOuterToolbar>(nullptr)),
      m_frame(std::make_unique<DsPresenterPromptFrame>(nullptr)) {
    dsHwndMetaType();
    m_followTimer->setInterval(30);
    m_toolbar->setObjectName(QStringLiteral("OuterToolbar"));
    m_frame->setObjectName(QStringLiteral("PromptFrame"));
    DsPresenterOuterToolbar* toolbar = m_toolbar.get();
    connect(toolbar, &DsPresenterOuterToolbar::sigStop, this, &DsPresenterControler::_onSigStop);
    connect(toolbar, &DsPresenterOuterToolbar::sigFixedModeSelected, this,
            &DsPresenterControler::onSigFixedModeSelected);
    connect(toolbar, &DsPresenterOuterToolbar::sigWindowModeSelected, this,
            &DsPresenterControler::onSigWindowModeSelected);
    connect(toolbar, &DsPresenterOuterToolbar::sigWindowModeSelectStoped, this,
            &DsPresenterControler::sigWindowModeSelectStoped);
    connect(m_frame.get(), &DsPresenterPromptFrame::sigCountdownOver, this,
            &DsPresenterControler::_onSigCountdownOver);
    connect(m_frame.get(), &DsPresenterPromptFrame::sigPromptGeomotryChanged, this,
            &DsPresenterControler::_onSigPromptGeomotryChanged);
    connect(m_followTimer, &QTimer::timeout, this, &DsPresenterControler::_onFollowTarget);
    m_toolbar->hide();
    m_frame->hide();
}

DsPresenterControler::~DsPresenterControler() {
    m_frame.reset();
    m_toolbar.reset();
}

void DsPresenterControler::onSigPublishingState(uint, uint) {}

// Example: on a screen spanning 0..1919, a left of 0 becomes 5 and a right of 1919 becomes 1914.
void DsPresenterControler::_fitInScreen(QRect& r) {
    const QRect s = dsPrimaryScreen();
    r.setLeft(qMax(r.left(), s.left() + 5));
    r.setTop(qMax(r.top(), s.top() + 5));
    r.setRight(qMin(r.right(), s.right() - 5));
    r.setBottom(qMin(r.bottom(), s.bottom() - 5));
}

void DsPresenterControler::_resetPresent() {
    m_mode = 0;
    // A new share starts as an 800x600 area in the middle of the primary screen.
    QRect centred(0, 0, 800, 600);
    centred.moveCenter(dsPrimaryScreen().center());
    m_current = m_kept = centred;
    m_followed = nullptr;
    m_started = false;
    m_toolbar->resetButtons();
    m_frame->resetState();
    m_toolbar->show();
}

void DsPresenterControler::_startPresent() {
    m_started = true;
    m_frame->setShareRect(m_current, m_mode);
    m_frame->startCountdown();
    emit sigPreStart();
}

void DsPresenterControler::onSigFixedModeSelected() {
    // Only the first choice of a share resets it and starts the countdown; later choices just
    // switch the mode.
    const bool first = !m_started;
    if (first)
        _resetPresent();
    _fitInScreen(m_kept);
    _stopAutoFollow();
    m_mode = 1;
    m_current = m_kept;
    m_frame->setShareRect(m_current, 1);
    m_toolbar->markFixedMode();
    emit sigPromptGeomotryChanged(m_current);
    if (first)
        _startPresent();
}

void DsPresenterControler::onSigWindowModeSelected(HWND hwnd) {
    // A null handle is ignored, and the share frame itself cannot be followed.
    if (!hwnd || hwnd == dsWindowHandle(m_frame.get()))
        return;
    const bool first = !m_started;
    if (first)
        _resetPresent();
    m_followed = hwnd;
    m_mode = 2;
    m_followTimer->start();
    m_toolbar->markFollowMode();
    if (first)
        _startPresent();
    emit sigWindowSelected();
}

void DsPresenterControler::_onFollowTarget() {
    if (m_mode == 2) {
        if (!IsWindow(m_followed)) {
            // The window closed: the share goes on as a fixed area where it was last.
            onSigFixedModeSelected();
            return;
        }
        const HWND root = GetAncestor(m_followed, GA_ROOT);
        // While the window or its top-level ancestor is minimized or hidden, the last rectangle
        // stays.
        if (!isShown(m_followed) || (root && !isShown(root)))
            return;
        QRect r = dsWindowRect(m_followed);
        // Empty, inverted, thin or off-screen rectangles are skipped: a window 32 pixels wide is
        // ignored, one 33 pixels wide is followed.
        if (r.isNull() || r.right() < r.left() || r.bottom() < r.top() ||
            r.width() <= kMaxIgnoredSide || r.height() <= kMaxIgnoredSide ||
            !r.intersects(dsPrimaryScreen()))
            return;
        _fitInScreen(r);
        m_current = m_kept = r;
    } else {
        // A tick outside window mode only stops the timer, then still reports the current
        // rectangle.
        _stopAutoFollow();
    }
    // The frame is moved only while it is visible, but the rectangle is reported either way.
    if (m_frame->isVisible())
        m_frame->setShareRect(m_current, m_mode);
    emit sigPromptGeomotryChanged(m_current);
}

void DsPresenterControler::_stopAutoFollow() {
    m_followTimer->stop();
    m_followed = nullptr;
}

void DsPresenterControler::_onSigPromptGeomotryChanged(const QRect& rect) {
    // A rectangle set on the frame itself becomes both the current one and the kept one.
    m_current = m_kept = rect;
    emit sigPromptGeomotryChanged(m_current);
}

void DsPresenterControler::_onSigCountdownOver() {
    emit sigStart();
}

void DsPresenterControler::_onSigStop() {
    emit sigStop();
}
