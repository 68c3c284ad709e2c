// The window picker's paint, run at each mouse move over a dimmed 1920 x 1080 screen,
// into an ARGB32 premultiplied picture: the full paint with a candidate window next to one
// fill of the whole picture with the dimming colour, and the repaint of the 5 x 5 square
// under the mouse next to that fill over the same square. Each paint opens its painter,
// as a repaint does, and so does each bound.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <memory>

#include "bench/qtapplication.h"
#include "bench/sidebyside.h"
#include "roomweb/desktop/edu/dswindowselector.h"

namespace {

const QColor kDim(0, 0, 0, 100);

struct Application {
    Application() { bench::ensureApplication(); }
};

// A picker over the screen whose candidate is a 1280 x 720 window in its middle.
struct Picker : Application {
    Picker() {
        window = CreateWindowExW(0, L"STATIC", L"lesson", WS_VISIBLE, 320, 180, 1280, 720, nullptr,
                                 nullptr, nullptr, nullptr);
        selector.setGeometry(0, 0, 1920, 1080);
        QMouseEvent move(QEvent::MouseMove, QPointF(960, 540), QPointF(960, 540), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&selector, &move);
        image.fill(Qt::transparent);
    }
    ~Picker() { DestroyWindow(window); }

    HWND window;
    QWidget owner;
    DsWindowSelector selector{&owner};
    QImage image{1920, 1080, QImage::Format_ARGB32_Premultiplied};
};

void BM_PickerFullPaint_vsFillAll(benchmark::State& state) {
    Picker p;
    const QRegion all(0, 0, 1920, 1080);
    bench::sideBySide(
        state, 1,
        [&] {
            QPainter painter(&p.image);
            p.selector.paintSelection(painter, all);
        },
        [&] {
            QPainter painter(&p.image);
            painter.fillRect(0, 0, 1920, 1080, kDim);
        });
    state.counters["candidate"] = p.selector.candidate() == p.window;
}
BENCHMARK(BM_PickerFullPaint_vsFillAll)->UseManualTime();

void BM_PickerProbeRepaint_vsFillProbe(benchmark::State& state) {
    Picker p;
    const QRect probe(1700, 900, 5, 5);  // in the dimmed part, as most of the screen is
    const QRegion exposed(probe);
    bench::sideBySide(
        state, 100,
        [&] {
            QPainter painter(&p.image);
            p.selector.paintSelection(painter, exposed);
        },
        [&] {
            QPainter painter(&p.image);
            painter.fillRect(probe, kDim);
        });
}
BENCHMARK(BM_PickerProbeRepaint_vsFillProbe)->UseManualTime();

}  // namespace
