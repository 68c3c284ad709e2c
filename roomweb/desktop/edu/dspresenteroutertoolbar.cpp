/*
 * Builds the presenter's floating toolbar: a drag handle, the fixed-area and follow-window mode
 * buttons, a channel-window toggle and a stop button, laid out in one row and kept centred at the
 * top of the primary work area. Button clicks become sigFixedModeSelected, sigWindowModeSelected
 * (once the window picker returns a handle), sigWindowModeSelectStoped and sigStop. The controller
 * answers with markFixedMode, markFollowMode or resetButtons, which keep the mode buttons' checked
 * and enabled states in line. The handle lets the presenter drag the bar, held inside the work
 * area.
 */
#include "roomweb/desktop/edu/dspresenteroutertoolbar.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantList>

#include "gexfw/bus.h"
#include "gexfw/framewindow.h"
#include "roomweb/desktop/edu/dsscreen.h"
#include "roomweb/desktop/edu/dswindowselector.h"
#include "roomweb/host/appcontext.h"

namespace {

// Size shared by the mode buttons and the channel button; the stop button is one pixel wider.
const QSize kButtonSize(46, 30);

// Style sheets for the buttons' normal, hover, pressed and checked looks; the channel button is
// not checkable and has no checked look.
const char kStyleFixedArea[] =
    "QPushButton{border-image: url(:/theme/quarn2/img/edu/desktop/squarebtn_normal.png); "
    "image: url(:/theme/quarn2/img/edu/desktop/fixedareabtn_icon_normal.png); border-style: "
    "none;}QPushButton:hover{border-image: "
    "url(:/theme/quarn2/img/edu/desktop/squarebtn_hover.png);}QPushButton:pressed{border-image: "
    "url(:/theme/quarn2/img/edu/desktop/squarebtn_down.png); image: "
    "url(:/theme/quarn2/img/edu/desktop/fixedareabtn_icon_down.png);}QPushButton:checked{border-"
    "image: url(:/theme/quarn2/img/edu/desktop/squarebtn_down.png); image: "
    "url(:/theme/quarn2/img/edu/desktop/fixedareabtn_icon_down.png);}";
const char kStyleWindow[] =
    "QPushButton{border-image: url(:/theme/quarn2/img/edu/desktop/squarebtn_normal.png); "
    "image: url(:/theme/quarn2/img/edu/desktop/followwindowbtn_icon_normal.png); border-style: "
    "none;}QPushButton:hover{border-image: "
    "url(:/theme/quarn2/img/edu/desktop/squarebtn_normal.png);}QPushButton:pressed{border-image: "
    "url(:/theme/quarn2/img/edu/desktop/squarebtn_down.png); image: "
    "url(:/theme/quarn2/img/edu/desktop/followwindowbtn_icon_normal.png);}QPushButton:checked{"
    "border-image: url(:/theme/quarn2/img/edu/desktop/squarebtn_down.png); image: "
    "url(:/theme/quarn2/img/edu/desktop/followwindowbtn_icon_normal.png);}";
const char kStyleChannel[] =
    "QPushButton{border-image: url(:/theme/quarn2/img/edu/desktop/squarebtn_normal.png); "
    "image: url(:/theme/quarn2/img/edu/desktop/channelbtn_icon_normal.png); border-style: "
    "none;}QPushButton:hover{border-image: "
    "url(:/theme/quarn2/img/edu/desktop/squarebtn_hover.png);}QPushButton:pressed{border-image: "
    "url(:/theme/quarn2/img/edu/desktop/squarebtn_down.png); image: "
    "url(:/theme/quarn2/img/edu/desktop/channelbtn_icon_down.png); }";
const char kStyleStop[] =
    "QPushButton{border-image: url(:/theme/quarn2/img/edu/desktop/longrightroundbtn_normal.png); "
    "image: url(:/theme/quarn2/img/edu/desktop/stopsharingbtn_icon_normal.png); border-style: "
    "none;}QPushButton:hover{border-image: "
    "url(:/theme/quarn2/img/edu/desktop/longrightroundbtn_hover.png);}QPushButton:pressed{border-"
    "image: url(:/theme/quarn2/img/edu/desktop/longrightroundbtn_down.png); image: "
    "url(:/theme/quarn2/img/edu/desktop/stopsharingbtn_icon_down.png); }QPushButton:checked{"
    "border-image: url(:/theme/quarn2/img/edu/desktop/longrightroundbtn_down.png); image: "
    "url(:/theme/quarn2/img/edu/desktop/stopsharingbtn_icon_down.png); }";

// A null objectName leaves the button's name unset.
QPushButton* makeButton(QWidget* parent, const char* objectName, bool checkable, const QSize& size,
                        const QString& toolTip, const char* styleSheet) {
    auto* button = new QPushButton(parent);
    if (objectName)
        button->setObjectName(QLatin1String(objectName));
    button->setCheckable(checkable);
    button->setFixedSize(size);
    button->setToolTip(toolTip);
    button->setStyleSheet(QLatin1String(styleSheet));
    return button;
}

}  // namespace

// ---- DsStopConfirmButton ----

DsStopConfirmButton::DsStopConfirmButton(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // The button is checkable, so each click flips its checked state and fires toggled.
    m_button = makeButton(this, nullptr, true, QSize(47, 30),
                          QStringLiteral("结束分享\n结束本次分享，返回初始界面"), kStyleStop);
    layout->addWidget(m_button);
    // toggled fires on checking and on unchecking alike, and its argument is ignored, so every
    // click confirms: the first click checks the button, the second unchecks it, and both emit
    // confirmed.
    connect(m_button, &QPushButton::toggled, this, &DsStopConfirmButton::_onCurrQualityBtnToggled);
}

DsStopConfirmButton::~DsStopConfirmButton() = default;

void DsStopConfirmButton::_onCurrQualityBtnToggled(bool) {
    emit confirmed();
}

// ---- DsPresenterOuterToolbar ----

DsPresenterOuterToolbar::DsPresenterOuterToolbar(QWidget* parent) : EduQTopFloatFrame(parent) {
    // Mouse tracking delivers moves without a button held; mouseMoveEvent still drags only with
    // the left button down after a press on the handle.
    setMouseTracking(true);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setKeepTop(true);

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // The handle is the only place a drag can start, as mousePressEvent checks.
    m_handle = new QLabel(this);
    m_handle->setObjectName(QStringLiteral("OuterToolbarHandle"));
    m_handle->setFixedSize(10, 30);
    m_handle->setPixmap(
        QPixmap(QStringLiteral(":/theme/quarn2/img/edu/desktop/toolbarhandle.png")));
    m_handle->setCursor(Qt::SizeAllCursor);
    m_fixedModeBtn =
        makeButton(this, "InnerFixedModeBtn", true, kButtonSize,
                   QStringLiteral("自由分享\n随意调整分享区的大小和位置"), kStyleFixedArea);
    m_windowModeBtn = makeButton(this, "OuterSensorModeBtn", true, kButtonSize,
                                 QStringLiteral("分享窗口\n锁定一个窗口进行分享"), kStyleWindow);
    // The window picker is a child of the toolbar and is shown over the whole primary screen when
    // the window-mode button is clicked.
    m_selector = new DsWindowSelector(this);
    m_channelBtn = makeButton(this, nullptr, false, kButtonSize,
                              QStringLiteral("显示/隐藏频道窗口"), kStyleChannel);
    m_stopBtn = new DsStopConfirmButton(this);
    m_stopBtn->setObjectName(QStringLiteral("OuterStopBtn"));
    // From left to right: handle, fixed area, follow window, channel, stop.
    for (QWidget* w : {static_cast<QWidget*>(m_handle), static_cast<QWidget*>(m_fixedModeBtn),
                       static_cast<QWidget*>(m_windowModeBtn), static_cast<QWidget*>(m_channelBtn),
                       static_cast<QWidget*>(m_stopBtn)})
        layout->addWidget(w, 0, Qt::AlignVCenter);

    // These use clicked rather than toggled: _markModeButton sets the checked states, so its
    // setChecked calls don't re-enter these handlers.
    connect(m_fixedModeBtn, &QPushButton::clicked, this,
            &DsPresenterOuterToolbar::_onFixedModeBtnPressed);
    connect(m_selector, &DsWindowSelector::sigWindowSelected, this,
            &DsPresenterOuterToolbar::_onFollowedWindowSelected);
    connect(m_windowModeBtn, &QPushButton::clicked, this,
            &DsPresenterOuterToolbar::_onFollowedWindowBtnPressed);
    connect(m_channelBtn, &QPushButton::clicked, this,
            &DsPresenterOuterToolbar::_onChannelBtnPressed);
    connect(m_stopBtn, &DsStopConfirmButton::confirmed, this,
            &DsPresenterOuterToolbar::_onStopBtnClicked);
    // By name: the screens' own notices replace this one in later Qt versions.
    connect(QApplication::desktop(), SIGNAL(workAreaResized(int)), this, SLOT(_onKeepTop()));
}

DsPresenterOuterToolbar::~DsPresenterOuterToolbar() = default;

void DsPresenterOuterToolbar::markFixedMode() {
    _markModeButton(m_fixedModeBtn);
}

void DsPresenterOuterToolbar::markFollowMode() {
    _markModeButton(m_windowModeBtn);
}

// Clears both mode buttons and enables the fixed one, then resizes the bar to its contents and
// centres it again, since its width may have changed.
void DsPresenterOuterToolbar::resetButtons() {
    _markModeButton(nullptr);
    adjustSize();
    _onKeepTop();
}

// A marked fixed-area button cannot be clicked again; the window button stays clickable
// for choosing another window.
void DsPresenterOuterToolbar::_markModeButton(QPushButton* button) {
    // Example: marking the fixed button disables and checks it and unchecks the window button;
    // passing null enables the fixed button and unchecks both.
    m_fixedModeBtn->setEnabled(button != m_fixedModeBtn);
    m_fixedModeBtn->setChecked(button == m_fixedModeBtn);
    m_windowModeBtn->setChecked(button == m_windowModeBtn);
}

void DsPresenterOuterToolbar::_onKeepTop() {
    const QRect a = dsPrimaryWorkArea();
    // Centres the bar at the top of the work area: a 1920-wide area starting at 0 and a 300-wide
    // bar give x 810.
    move(a.left() + (a.width() - width()) / 2, a.top());
}

void DsPresenterOuterToolbar::_onFixedModeBtnPressed() {
    _markModeButton(m_fixedModeBtn);
    emit sigFixedModeSelected();
}

void DsPresenterOuterToolbar::_onFollowedWindowBtnPressed() {
    m_selector->setGeometry(dsPrimaryScreen());
    m_selector->show();
}

void DsPresenterOuterToolbar::_onFollowedWindowSelected(HWND hwnd) {
    // A null handle means picking ended without a window; the button is unchecked and the end of
    // picking is reported, leaving the fixed button as it was.
    if (hwnd) {
        _markModeButton(m_windowModeBtn);
        m_windowModeBtn->setChecked(true);
        emit sigWindowModeSelected(hwnd);
    } else {
        m_windowModeBtn->setChecked(false);
        emit sigWindowModeSelectStoped();
    }
}

void DsPresenterOuterToolbar::_onChannelBtnPressed() {
    // Without an app context or a channel frame the button does nothing.
    lumo::AppContext* app = lumo::AppContext::current();
    GexFrameWindow* frame = app ? app->channelFrameWindow() : nullptr;
    if (!frame)
        return;
    // Toggles the channel window; only minimizing posts the bus notice, with true as its one
    // argument.
    if (frame->isMinimized()) {
        frame->showNormal();
    } else {
        frame->showMinimized();
        gexBus()->emitSignalMessage(QStringLiteral("MainframeService"),
                                    QStringLiteral("channelMinimizedBubbleNotify"),
                                    QVariantList{QVariant(true)});
    }
}

void DsPresenterOuterToolbar::_onStopBtnClicked() {
    emit sigStop();
}

void DsPresenterOuterToolbar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_handle->geometry().contains(event->pos())) {
        m_dragging = true;
        m_pressPoint = event->pos();
        // Writes the press point as "x,y" to the debugger output.
        OutputDebugStringW(QStringLiteral("%1,%2\n")
                               .arg(m_pressPoint.x())
                               .arg(m_pressPoint.y())
                               .toStdWString()
                               .c_str());
    }
    EduQTopFloatFrame::mousePressEvent(event);
}

void DsPresenterOuterToolbar::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) && m_dragging) {
        const QRect a = dsPrimaryWorkArea();
        const QPoint g = event->globalPos();
        // Keeps the bar inside the work area: in an area whose right edge is 1919, a 300-wide bar
        // stops at x 1619.
        const int x = qMin(qMax(g.x() - m_pressPoint.x(), a.left()), a.right() - width());
        const int y = qMin(qMax(g.y() - m_pressPoint.y(), a.top()), a.bottom() - height());
        move(x, y);
    }
    EduQTopFloatFrame::mouseMoveEvent(event);
}

void DsPresenterOuterToolbar::mouseReleaseEvent(QMouseEvent* event) {
    // The release of any button ends the drag.
    m_dragging = false;
    EduQTopFloatFrame::mouseReleaseEvent(event);
}
