#include "roomweb/desktop/edu/edutopfloatframe.h"

#include <windows.h>

#include <QTimer>

#include "roomweb/desktop/edu/dsscreen.h"

EduQTopFloatFrame::EduQTopFloatFrame(QWidget* parent)
    : QWidget(parent), m_keepTopTimer(new QTimer(this)) {
    dsHwndMetaType();
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    connect(m_keepTopTimer, &QTimer::timeout, this, &EduQTopFloatFrame::_onKeepTop);
}

EduQTopFloatFrame::~EduQTopFloatFrame() = default;

void EduQTopFloatFrame::setKeepTop(bool on) {
    if (on)
        m_keepTopTimer->start(2000);
    else
        m_keepTopTimer->stop();
}

void EduQTopFloatFrame::_onKeepTop() {
    if (isVisible()) {
        SetWindowPos(dsWindowHandle(this), HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    }
}

bool EduQTopFloatFrame::nativeEvent(const QByteArray& eventType, void* message, long* result) {
    if (eventType == "windows_generic_MSG" && message) {
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_SYSCOMMAND &&
            (msg->wParam == SC_MINIMIZE || msg->wParam == SC_RESTORE))
            return true;
    }
    return QWidget::nativeEvent(eventType, message, result);
}
