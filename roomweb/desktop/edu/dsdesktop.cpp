/*
 * Bridges the page and the presenter controller of a desktop share. setShareMode creates the
 * controller and clicks the chosen mode button as a user would, and the controller's signals are
 * forwarded to the page. Its rectangle changes are held back for a second before they are sent in
 * native pixels, together with the monitor index found at construction. onStop lets the controller
 * go through deleteLater and clears the pending rectangle and the timer, so a later setShareMode
 * can build a new one.
 */
#include "roomweb/desktop/edu/dsdesktop.h"

#include <windows.h>

#include <QPushButton>
#include <QTimer>
#include <QVariant>

#include "gexfw/highdpi.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/desktop/edu/dspresentercontroler.h"
#include "roomweb/desktop/edu/dspresenteroutertoolbar.h"
#include "roomweb/desktop/edu/dsscreen.h"

namespace {

constexpr const char* kTag = "DsDesktop";

// State for findMonitor: the monitor looked for, how many monitors came before it in the
// enumeration, and whether it was met.
struct MonitorSearch {
    HMONITOR target = nullptr;
    int count = 0;
    bool found = false;
};

// Counts the monitors before the target and stops at it.
BOOL CALLBACK findMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto* search = reinterpret_cast<MonitorSearch*>(data);
    if (monitor == search->target) {
        search->found = true;
        return FALSE;
    }
    ++search->count;
    return TRUE;
}

// Physical size over logical size: a 3840-pixel mode on a monitor 1920 units wide gives 2.0, and a
// zero-width monitor gives 0 instead of dividing by zero.
double scale(DWORD physical, LONG logical) {
    return logical != 0 ? double(physical) / double(logical) : 0.0;
}

}  // namespace

DsDesktop::DsDesktop(QObject* parent) : QObject(parent), m_debounce(new QTimer(this)) {
    setObjectName(QStringLiteral("DsDesktop"));
    if (parent)
        parent->setProperty("DsDesktop", QVariant::fromValue<QObject*>(this));
    _initDpi();
    // Precise: changes less than a second apart give the page one list, and a coarse
    // timer may end up to 5 % early, between two of them.
    m_debounce->setTimerType(Qt::PreciseTimer);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(1000);
    connect(m_debounce, &QTimer::timeout, this, &DsDesktop::realUpdateGeo);
}

DsDesktop::~DsDesktop() = default;

void DsDesktop::_initDpi() {
    MonitorSearch search;
    // MONITOR_DEFAULTTONULL gives null when the desktop window is on no monitor; no enumerated
    // monitor matches then, and the index and both scales keep 0.
    search.target = MonitorFromWindow(GetDesktopWindow(), MONITOR_DEFAULTTONULL);
    EnumDisplayMonitors(nullptr, nullptr, findMonitor, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return;
    m_index = search.count;
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(search.target, &info);
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    // ENUM_CURRENT_SETTINGS reads the current mode's pixel size, which is set against the
    // monitor's rectangle below to get the scales.
    EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode);
    const RECT& m = info.rcMonitor;
    m_horzScale = scale(mode.dmPelsWidth, m.right - m.left);
    m_vertScale = scale(mode.dmPelsHeight, m.bottom - m.top);
    LUMO_LOG(kTag, 1) << "init dpi, m_index: " << m_index << ", m_horzScale: " << m_horzScale
                      << ", m_vertScale: " << m_vertScale
                      << ", miex.rcMonitor.right: " << int(m.right)
                      << ", miex.rcMonitor.left: " << int(m.left)
                      << ", miex.rcMonitor.bottom: " << int(m.bottom)
                      << ", miex.rcMonitor.top: " << int(m.top)
                      << ", cxPhysical: " << unsigned(mode.dmPelsWidth)
                      << ", cyPhysical: " << unsigned(mode.dmPelsHeight);
}

void DsDesktop::enableDetailLog(bool on) {
    setDsDetailLog(on);
}

bool DsDesktop::setShareMode(int v) {
    return lumo::guarded("DsDesktop::setShareMode", false, [&] {
        // A share starts only while no controller exists; onStop must release the controller
        // before another mode can be set.
        if (m_controler || (v != 0 && v != 1))
            return false;
        _createControler();
        DsPresenterOuterToolbar* toolbar = m_controler->toolbar();
        (v == 0 ? toolbar->fixedModeButton() : toolbar->windowModeButton())->click();
        return true;
    });
}

void DsDesktop::endShare() {
    onStop();
}

void DsDesktop::_createControler() {
    if (m_controler)
        return;
    m_controler = std::make_unique<DsPresenterControler>();
    DsPresenterControler* c = m_controler.get();
    connect(c, &DsPresenterControler::sigWindowModeSelectStoped, this,
            &DsDesktop::sigWindowModeSelectStoped);
    connect(c, &DsPresenterControler::sigWindowSelected, this, &DsDesktop::sigWindowSelected);
    connect(c, &DsPresenterControler::sigStart, this, &DsDesktop::start);
    connect(c, &DsPresenterControler::sigStop, this, &DsDesktop::onStop);
    connect(c, &DsPresenterControler::sigPromptGeomotryChanged, this,
            &DsDesktop::on_sigPromptGeomotryChanged);
}

// The stop button's own handler may be what called: the controller, which owns the
// button, goes once the call has returned, and is heard no more from now on.
void DsDesktop::onStop() {
    lumo::guarded("DsDesktop::onStop", [&] {
        if (m_controler) {
            DsPresenterControler* c = m_controler.release();
            c->disconnect(this);
            c->deleteLater();
        }
        // Clearing the pending rectangle lets the next share's first rectangle through, even when
        // it equals the last one.
        m_pending = QRect();
        m_debounce->stop();
        emit stop();
    });
}

void DsDesktop::on_sigPromptGeomotryChanged(const QRect& r) {
    // A repeat of the pending rectangle neither restarts the wait nor is sent again.
    if (r == m_pending)
        return;
    // Every new rectangle restarts the one-second wait, so a frame dragged without pause is sent
    // once, after it stops.
    m_debounce->stop();
    m_debounce->start();
    m_pending = r;
}

void DsDesktop::realUpdateGeo() {
    lumo::guarded("DsDesktop::realUpdateGeo", [&] {
        const QRect rt = GEXHighDpi::toNativePixels(m_pending);
        // Qt's right and bottom are inclusive: a native rectangle at (100, 50) of 800x600 is sent
        // as [index, 100, 50, 899, 649].
        emit geomotryChanged(QVariantList{QVariant(m_index), QVariant(uint(rt.left())),
                                          QVariant(uint(rt.top())), QVariant(uint(rt.right())),
                                          QVariant(uint(rt.bottom()))});
        if (dsDetailLog()) {
            LUMO_LOG(kTag, 1) << "geometry change, m_r.l: " << m_pending.left()
                              << ", m_r.t: " << m_pending.top() << ", m_r.r: " << m_pending.right()
                              << ", m_r.b: " << m_pending.bottom();
            LUMO_LOG(kTag, 1) << "geometry change, rt.l: " << rt.left() << ", rt.t: " << rt.top()
                              << ", rt.r: " << rt.right() << ", rt.b: " << rt.bottom();
        }
    });
}
