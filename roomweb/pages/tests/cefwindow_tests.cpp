// The window object's own window: operations on a pop-up's window and, for the main
// window object, on the channel frame window; its state, geometry and information; the
// shake, the caption areas, centring and the frame's minimum size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "gexfw/highdpi.h"
#include "roomweb/pages/tests/windowfixture.h"

namespace lt = lumocefcore::testing;
namespace wt = win32::testing;
namespace gt = gexfw::testing;

namespace {

using WindowOperations = WindowObjectTest;

// Collects the names of one kind of method that the class declares itself. Starting at
// methodOffset() skips everything inherited, such as QObject's destroyed signal and deleteLater
// slot.
QStringList methodNames(const QMetaObject* meta, QMetaMethod::MethodType type) {
    QStringList names;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == type)
            names << QString::fromLatin1(meta->method(i).name());
    }
    return names;
}

// Pages know the object by these names; the binding lists them in this order.
TEST(WindowObject, PagesSeeItsSignalsSlotsAndMethodsInTableOrder) {
    const QMetaObject* meta = &CefApi::Window::staticMetaObject;
    // Signals and invokable methods are compared as ordered lists, so the declaration order
    // counts. Slots are only counted.
    EXPECT_EQ(methodNames(meta, QMetaMethod::Signal),
              (QStringList{"sigWindowStateChanged", "sigWindowVisibleChanged", "sigWindowMaximined",
                           "sigWindowRestored", "isActiveWnd", "windowClosed", "willLeaveChannel",
                           "sigOsrWindowCursorChange", "sigOsrWindowFrameUpdate", "pageErrored"}));
    EXPECT_EQ(methodNames(meta, QMetaMethod::Slot).size(), 12);
    EXPECT_EQ(methodNames(meta, QMetaMethod::Method), (QStringList{"show",
                                                                   "hide",
                                                                   "close",
                                                                   "activate",
                                                                   "focusBrowser",
                                                                   "setCaptionArea",
                                                                   "shake",
                                                                   "setResizable",
                                                                   "setTopMost",
                                                                   "move",
                                                                   "moveCenter",
                                                                   "resize",
                                                                   "setMinmaxInfo",
                                                                   "maximizeOrRestore",
                                                                   "maximize",
                                                                   "restore",
                                                                   "minimize",
                                                                   "flashTaskbar",
                                                                   "stopFlashTaskbar",
                                                                   "setAppID",
                                                                   "getWindowState",
                                                                   "getWindowInfo",
                                                                   "openBrowserWindow",
                                                                   "reload",
                                                                   "triggerZoomedSign",
                                                                   "getIsActiveWnd",
                                                                   "getGeometry",
                                                                   "getChannelGeometry",
                                                                   "closeWindow",
                                                                   "showWindow",
                                                                   "moveWindow",
                                                                   "resizeWindow",
                                                                   "topMostWindow",
                                                                   "reloadIgnoreCache",
                                                                   "addMovingSnapWindows",
                                                                   "removeMovingSnapWindows",
                                                                   "leaveChannel",
                                                                   "setClearTime",
                                                                   "setCustomData",
                                                                   "getCustomData",
                                                                   "registerChannelMsg",
                                                                   "unregisterChannelMsg"}));
    Popup popup;
    // Each pop-up's window object carries this object name.
    EXPECT_EQ(popup.window->objectName(), "CefWindow");
}

// Pages give positions and sizes in their own pixels: a pop-up's window takes both scaled
// by its factor, the channel frame its size scaled by the main browser's factor and its
// position as given.
TEST_F(WindowOperations, PlacesAndSizesAreScaledByTheBrowserWindowsFactor) {
    enterDocked();
    Popup popup;
    // Both browsers use factor 1.5, so a pop-up's move(100, 50) lands at (150, 75).
    popup.browser->window()->setDpiScale(1.5f);
    browser()->window()->setDpiScale(1.5f);

    popup.window->move(100, 50);
    EXPECT_EQ(popup.rect().topLeft(), QPoint(150, 75));
    popup.window->resize(100, 50);
    EXPECT_EQ(popup.rect().size(), QSize(150, 75));
    popup.window->move(-7, 3);
    // -7 x 1.5 = -10.5 and 3 x 1.5 = 4.5 become -10 and 4.
    EXPECT_EQ(popup.rect().topLeft(), QPoint(-10, 4)) << "truncated toward zero";

    // The channel frame takes its position unscaled, at (100, 50), while resize(100, 50) becomes
    // 150 x 75.
    main->move(100, 50);
    EXPECT_EQ(frame->geometry().topLeft(), QPoint(100, 50));
    EXPECT_EQ(frame->realFrameGeometry().topLeft(), QPoint(100, 50)) << "the native window too";
    main->resize(100, 50);
    EXPECT_EQ(frame->realFrameGeometry().size(), QSize(150, 75));
    EXPECT_TRUE(lt::windowCalls(browserHwnd()).filter("move").isEmpty())
        << "the main browser's own window stays where it is docked";
}

// A row pairs an operation on the window object with the single call the pop-up's window must
// record for it.
struct PopupOperation {
    const char* name;
    std::function<void(CefApi::Window&)> call;
    const char* recorded;
};

// The pop-up's operations that its own window carries out.
TEST(WindowObject, APopupsOperationsActOnItsOwnWindow) {
    // clang-format off
    const PopupOperation rows[] = {
        {"maximize",          [](CefApi::Window& w) { w.maximize(); },          "maximize"},
        {"minimize",          [](CefApi::Window& w) { w.minimize(); },          "minimize"},
        {"restore",           [](CefApi::Window& w) { w.restore(); },           "restore"},
        {"maximizeOrRestore", [](CefApi::Window& w) { w.maximizeOrRestore(); }, "maximizeOrRestore"},
        {"moveCenter",        [](CefApi::Window& w) { w.moveCenter(); },        "moveCenter"},
        {"setResizable",      [](CefApi::Window& w) { w.setResizable(false); }, "setResizable(0)"},
        {"setTopMost",        [](CefApi::Window& w) { w.setTopMost(true); },    "setTopMost(1)"},
        {"flashTaskbar",      [](CefApi::Window& w) { w.flashTaskbar(); },      "flashTaskbar"},
        {"stopFlashTaskbar",  [](CefApi::Window& w) { w.stopFlashTaskbar(); },  "stopFlashTaskbar"},
    };
    // clang-format on
    for (const PopupOperation& row : rows) {
        SCOPED_TRACE(row.name);
        // A new pop-up for each row, so calls() holds only that row's operation.
        Popup popup;
        row.call(*popup.window);
        EXPECT_EQ(popup.calls(), QStringList{row.recorded});
    }

    Popup popup;
    // The browser is hidden first, so the effect of show is visible. Showing also asks the core to
    // focus that browser.
    popup.browser->hide();
    popup.window->show();
    EXPECT_TRUE(popup.browser->window()->isVisible());
    EXPECT_TRUE(
        lt::coreCalls().contains(QStringLiteral("focusBrowser(%1)").arg(popup.browser->cefId())));
    popup.window->hide();
    EXPECT_FALSE(popup.browser->window()->isVisible());
    // Activating a hidden window shows it.
    popup.window->activate();
    EXPECT_TRUE(popup.browser->window()->isVisible()) << "activating shows it";
    popup.window->reload();
    EXPECT_TRUE(lt::coreCalls().contains(QStringLiteral("reload(%1)").arg(popup.browser->cefId())));
}

// The main window object works the channel frame: it shows the frame (and docks the
// browser at the first show), minimises it before hiding it, and never maximises through
// maximizeOrRestore.
TEST_F(WindowOperations, TheMainWindowObjectWorksTheChannelFrame) {
    setCommandLine(L"lumo.exe -pdid 5001");
    // The main object is built only after enter(), and the browser is not yet docked, so its first
    // show does the docking.
    enter();
    main = std::make_unique<CefApi::Window>(browser(), nullptr);
    const HWND native = frame->nativeHandle();
    main->show();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(GetParent(browserHwnd()), native) << "docked at the first show";
    EXPECT_TRUE(log.contains("window show, _isMainWnd=true"));

    main->maximize();
    EXPECT_TRUE(IsZoomed(native));
    // maximizeOrRestore restores a maximised frame. On a frame that is not maximised it minimises
    // instead of maximising.
    main->maximizeOrRestore();
    EXPECT_FALSE(IsZoomed(native)) << "a maximised frame is restored";
    EXPECT_FALSE(IsIconic(native));
    main->maximizeOrRestore();
    EXPECT_TRUE(IsIconic(native)) << "a frame that is not maximised is minimised";
    main->restore();
    EXPECT_FALSE(IsIconic(native));
    main->minimize();
    EXPECT_TRUE(frame->isMinimized());

    main->hide();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(IsWindowVisible(native));
    // Hiding the main object puts exactly one signal on the bus, with the argument true.
    ASSERT_EQ(gt::busSignals().size(), 1);
    EXPECT_EQ(gt::busSignals()[0].service, "MainframeService");
    EXPECT_EQ(gt::busSignals()[0].signal, "channelMinimizedBubbleNotify");
    EXPECT_EQ(gt::busSignals()[0].args, QVariantList{true});

    main->setTopMost(true);
    main->setResizable(false);
    // These two go to the browser's own window, not to the frame.
    EXPECT_EQ(lt::windowCalls(browserHwnd()), (QStringList{"setTopMost(1)", "setResizable(0)"}))
        << "the browser's own window takes these";

    const QString focus = QStringLiteral("focusBrowser(%1)").arg(browser()->cefId());
    // Counting calls before and after each focusBrowser shows whether that call reached the core.
    const int focused = lt::coreCalls().count(focus);
    main->focusBrowser();
    EXPECT_EQ(lt::coreCalls().count(focus), focused) << "only while the frame has the focus";
    SetFocus(native);
    main->focusBrowser();
    EXPECT_EQ(lt::coreCalls().count(focus), focused + 1);
    Popup popup;
    // Even with the focus on the frame, a pop-up's focusBrowser sends nothing for the pop-up's
    // browser.
    popup.window->focusBrowser();
    EXPECT_FALSE(
        lt::coreCalls().contains(QStringLiteral("focusBrowser(%1)").arg(popup.browser->cefId())));
}

// The frame goes to the middle of the work area's size; the work area's own offset is not
// added.
TEST_F(WindowOperations, MoveCenterCentresTheFrameInTheWorkAreasSize) {
    enterDocked();
    // clang-format off
    const struct {
        const char* name;
        RECT work;
        QPoint expected;
    } rows[] = {
        {"the usual work area",        {0, 0, 1920, 1040},   {560, 220}},
        {"task bar on the left",       {100, 0, 2020, 1040}, {560, 220}},
        {"odd sizes truncate",         {0, 0, 1921, 1041},   {560, 220}},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // One 3000 x 2000 monitor whose work area changes per row.
        wt::setMonitors({{RECT{0, 0, 3000, 2000}, row.work}});
        // For the usual area: (1920 - 800) / 2 = 560 and (1040 - 600) / 2 = 220. With the task bar
        // on the left the size is 1920 again, so x stays 560. With odd sizes, 1121 / 2 and 441 / 2
        // truncate to 560 and 220.
        main->moveCenter();
        EXPECT_EQ(frame->realFrameGeometry().topLeft(), row.expected);
        // Centring moves the frame only; it stays 800 x 600.
        EXPECT_EQ(frame->realFrameGeometry().size(), QSize(800, 600));
    }
}

// "rects" entries of four become rectangles in the window's pixels; shorter ones are
// skipped, and none clears the caption areas.
TEST_F(WindowOperations, CaptionAreasAreScaledAndShortEntriesSkipped) {
    enterDocked();
    Popup popup;
    popup.browser->window()->setDpiScale(1.5f);
    browser()->window()->setDpiScale(1.5f);
    // clang-format off
    const struct {
        const char* name;
        QVariantMap area;
        const char* recorded;
    } rows[] = {
        {"one of two is short", {{"rects", QVariantList{QVariantList{10, 0, 100, 30}, QVariantList{0, 0, 100}}}},
                                "setCaptionArea({15,0,165,45})"},
        {"only a short one",    {{"rects", QVariantList{QVariantList{0, 0, 100}}}}, "setCaptionArea()"},
        {"no rects at all",     {},                                                  "setCaptionArea()"},
        {"longer entries",      {{"rects", QVariantList{QVariantList{1, 2, 3, 4, 5}}}}, "setCaptionArea({1,3,5,9})"},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // For the main object the call goes to the browser's own window, not to the frame. Since
        // both factors are 1.5, both windows record the same text.
        for (HWND h : {popup.hwnd(), browserHwnd()}) {
            CefApi::Window& window = h == popup.hwnd() ? *popup.window : *main;
            // Only the calls made after this point are compared.
            const int before = lt::windowCalls(h).size();
            window.setCaptionArea(row.area);
            EXPECT_EQ(lt::windowCalls(h).mid(before), QStringList{row.recorded});
        }
    }
}

// The frame's minimum size: in native pixels the frame grows to it at once; the frame
// keeps the page's numbers as its minimum. A missing or zero value changes nothing.
TEST_F(WindowOperations, MinimumSizeOfTheFrame) {
    enterDocked();
    const HWND native = frame->nativeHandle();
    // clang-format off
    const struct {
        const char* name;
        QVariantMap infos;
        qreal dpi;
        QSize moved;     // the frame's new native size; empty: not moved
        QSize minimum;   // the frame's minimum afterwards
    } rows[] = {
        {"only the width",      {{"miniWidth", 1000}},                        1.0, {},            {0, 0}},
        {"a zero height",       {{"miniWidth", 1000}, {"miniHeight", 0}},     1.0, {},            {0, 0}},
        {"no number",           {{"miniWidth", "wide"}, {"miniHeight", 500}}, 1.0, {},            {0, 0}},
        {"smaller than now",    {{"miniWidth", 400}, {"miniHeight", 300}},    1.0, {},            {400, 300}},
        {"wider than now",      {{"miniWidth", 1000}, {"miniHeight", 300}},   1.0, {1000, 600},   {1000, 300}},
        {"in native pixels",    {{"miniWidth", 600}, {"miniHeight", 500}},    1.5, {900, 750},    {600, 500}},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The minimum and geometry are reset for each row, so rows do not affect one another.
        frame->setMinimumSize(0, 0);
        gt::setFrameGeometry(frame.get(), QRect(10, 20, 800, 600));
        // High DPI is switched on only when the row's factor is not 1.
        gt::setHighDpi(row.dpi != 1.0, row.dpi);
        wt::clearWindowPosCalls();
        // Both values must be positive numbers. With a missing, zero or non-numeric one, nothing
        // changes. Otherwise the page's numbers become the minimum. A frame that is smaller in
        // native pixels (page number x factor) grows at its place, one side at a time. Example:
        // 600 x 500 at 1.5 is 900 x 750, larger than 800 x 600 on both sides, while 1000 x 300 at
        // 1.0 widens the frame only, to 1000 x 600.
        main->setMinmaxInfo(row.infos);
        const auto calls = posCallsOf(native);
        if (row.moved.isEmpty()) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls[0].x, 10);
            EXPECT_EQ(calls[0].y, 20);
            EXPECT_EQ(QSize(calls[0].cx, calls[0].cy), row.moved);
            EXPECT_EQ(frame->realFrameGeometry().size(), row.moved);
        }
        EXPECT_EQ(frame->minimumSize(), row.minimum);
    }
    // These log lines come from the row with factor 1.5.
    EXPECT_TRUE(log.contains("minSize.width: 900, minSize.height: 750"));
    EXPECT_TRUE(log.contains("resizeRect.left: 10, resizeRect.top: 20, resizeRect.width: 900"));

    Popup popup;
    frame->setMinimumSize(0, 0);
    // A pop-up's setMinmaxInfo leaves the frame's minimum alone.
    popup.window->setMinmaxInfo({{"miniWidth", 1000}, {"miniHeight", 900}});
    EXPECT_EQ(frame->minimumSize(), QSize(0, 0)) << "a pop-up has no say";
}

// ---- State and geometry ---------------------------------------------------------------

struct StateCase {
    const char* name;
    // Arranges the pop-up, and the cover window if needed, before the state is read.
    std::function<void(Popup&, HWND cover)> arrange;
    const char* state;
    bool foreground;
    // An int, because the state map holds "visible" as a number.
    int visible;
    bool occlude;
};

// The state map of a pop-up at (100, 100), 200 x 200: the occlusion test looks at the
// four points 50 pixels inside its corners.
TEST(WindowState, APopupsStateMap) {
    // clang-format off
    const StateCase rows[] = {
        {"shown on top",            [](Popup&, HWND) {},                                      "normal",    false, 1, false},
        {"the foreground window",   [](Popup& p, HWND) { SetForegroundWindow(p.hwnd()); },    "normal",    true,  1, false},
        {"maximised",               [](Popup& p, HWND) { ShowWindow(p.hwnd(), SW_MAXIMIZE); }, "maximized", false, 1, false},
        {"minimised",               [](Popup& p, HWND) { ShowWindow(p.hwnd(), SW_MINIMIZE); }, "minimized", false, 1, true},
        {"hidden",                  [](Popup& p, HWND) { p.browser->hide(); },                "normal",    false, 0, true},
        {"covered whole",           [](Popup&, HWND c) { MoveWindow(c, 0, 0, 400, 400, TRUE);
                                                         wt::setStackingOrder({c}); },         "normal",    false, 1, true},
        {"the top half covered",    [](Popup&, HWND c) { MoveWindow(c, 0, 0, 400, 200, TRUE);
                                                         wt::setStackingOrder({c}); },         "normal",    false, 1, false},
        {"covered, but lying below", [](Popup& p, HWND c) { MoveWindow(c, 0, 0, 400, 400, TRUE);
                                                         wt::setStackingOrder({p.hwnd(), c}); }, "normal", false, 1, false},
    };
    // clang-format on
    for (const StateCase& row : rows) {
        SCOPED_TRACE(row.name);
        // A 1 x 1 cover window that rows may move over the pop-up. It is destroyed, and the
        // stacking order cleared, at the end of each row.
        const HWND cover = CreateWindowExW(0, L"STATIC", L"cover", WS_POPUP | WS_VISIBLE, 0, 0, 1,
                                           1, nullptr, nullptr, nullptr, nullptr);
        // At (100, 100), 200 x 200, the four test points are (150, 150), (250, 150), (150, 250)
        // and (250, 250). A 400 x 400 cover hides all four. A 400 x 200 cover hides only those at
        // y = 150, which is not enough. A cover stacked below the pop-up hides none. A minimised
        // or hidden pop-up also counts as occluded.
        Popup popup(QRect(100, 100, 200, 200));
        row.arrange(popup, cover);
        const QVariantMap state = popup.window->getWindowState();
        EXPECT_EQ(state.value("state").toString(), row.state);
        EXPECT_EQ(state.value("foreground"), QVariant(row.foreground)) << "a bool";
        EXPECT_EQ(state.value("visible"), QVariant(row.visible)) << "a number, not a bool";
        // The handle is given as a 32-bit unsigned number.
        EXPECT_EQ(state.value("windowHandle"), QVariant(quint32(uintptr_t(popup.hwnd()))));
        EXPECT_EQ(state.value("occlude"), QVariant(row.occlude)) << "a bool";
        DestroyWindow(cover);
        wt::setStackingOrder({});
    }

    Popup gone;
    // Without a browser, state and info are empty maps, geometry is all zeros and the window is
    // never active. move, shake and setCaptionArea must simply return.
    gone.browser.reset();
    EXPECT_EQ(gone.window->getWindowState(), QVariantMap()) << "without browser";
    EXPECT_EQ(gone.window->getWindowInfo(), QVariantMap());
    EXPECT_EQ(gone.window->getGeometry(), (QVariantMap{{"x", 0}, {"y", 0}, {"w", 0}, {"h", 0}}));
    EXPECT_FALSE(gone.window->getIsActiveWnd());
    gone.window->move(1, 2);
    gone.window->shake();
    gone.window->setCaptionArea({});
}

TEST_F(WindowOperations, TheMainWindowObjectsStateIsTheFrames) {
    enterDocked();
    frame->showMaximized();
    QVariantMap state = main->getWindowState();
    EXPECT_EQ(state.value("state").toString(), "maximized");
    EXPECT_EQ(state.value("windowHandle"), QVariant(quint32(uintptr_t(frame->nativeHandle()))));
    frame->showMinimized();
    EXPECT_EQ(main->getWindowState().value("state").toString(), "minimized");
    // A minimised frame counts as occluded.
    EXPECT_TRUE(main->getWindowState().value("occlude").toBool());

    const QVariantMap info = main->getWindowInfo();
    // windowId comes from the main browser, and channelWindowHandle is the frame's native handle.
    EXPECT_EQ(info.value("windowId").toInt(), browser()->windowId());
    EXPECT_EQ(info.value("channelWindowHandle"),
              QVariant(quint32(uintptr_t(frame->nativeHandle()))));
}

// The channel's geometry is the frame's for any window object (w = x2 - x1 + 1); without
// a frame, that of the top-level window the own window lies in; else zeros.
TEST_F(WindowOperations, ChannelGeometry) {
    enterDocked();
    const QVariantMap framed{{"x", 10}, {"y", 20}, {"w", 800}, {"h", 600}};
    // The frame lies at (10, 20), 800 x 600, and every window object reports that, even one
    // without a browser.
    EXPECT_EQ(main->getChannelGeometry(), framed);
    Popup popup;
    EXPECT_EQ(popup.window->getChannelGeometry(), framed) << "for a pop-up as well";
    popup.browser.reset();
    EXPECT_EQ(popup.window->getChannelGeometry(), framed) << "and without its browser";

    // With no frame, the search climbs from the pop-up's window to its top-level ancestor. inner
    // is a child of outer, so outer's 5, 6, 300 x 200 comes back.
    services.channelWindow->frame = nullptr;
    const HWND outer = CreateWindowExW(0, L"STATIC", L"outer", WS_POPUP | WS_VISIBLE, 5, 6, 300,
                                       200, nullptr, nullptr, nullptr, nullptr);
    const HWND inner = CreateWindowExW(0, L"STATIC", L"inner", WS_CHILD | WS_VISIBLE, 1, 1, 50, 50,
                                       outer, nullptr, nullptr, nullptr);
    Popup docked;
    SetParent(docked.hwnd(), inner);
    EXPECT_EQ(docked.window->getChannelGeometry(),
              (QVariantMap{{"x", 5}, {"y", 6}, {"w", 300}, {"h", 200}}));
    Popup alone;
    // A pop-up with neither frame nor parent gets zeros, although its own geometry still reads
    // from its window.
    EXPECT_EQ(alone.window->getChannelGeometry(),
              (QVariantMap{{"x", 0}, {"y", 0}, {"w", 0}, {"h", 0}}));
    EXPECT_EQ(alone.window->getGeometry(),
              (QVariantMap{{"x", 100}, {"y", 100}, {"w", 200}, {"h", 100}}));
    // Undoes the reparenting and puts the frame back for the rest of the fixture.
    SetParent(docked.hwnd(), nullptr);
    DestroyWindow(outer);
    services.channelWindow->frame = frame.get();
}

// The edges of maximisation are told once each; triggerZoomedSign tells the present state.
TEST(WindowState, StateChangesAndTheBrowsersSignalsReachThePage) {
    Popup popup;
    CefApi::Window& w = *popup.window;
    QSignalSpy states(&w, &CefApi::Window::sigWindowStateChanged);
    QSignalSpy maximized(&w, &CefApi::Window::sigWindowMaximined);
    QSignalSpy restored(&w, &CefApi::Window::sigWindowRestored);
    ShowWindow(popup.hwnd(), SW_MAXIMIZE);
    // Two reports while maximised send the state twice but the maximise signal only once; only a
    // change of maximisation counts.
    lt::reportWindowStateChanged(popup.browser.data());
    lt::reportWindowStateChanged(popup.browser.data());
    ShowWindow(popup.hwnd(), SW_RESTORE);
    lt::reportWindowStateChanged(popup.browser.data());
    ASSERT_EQ(states.size(), 3);
    EXPECT_EQ(states[0][0].toMap().value("state").toString(), "maximized");
    EXPECT_EQ(maximized.size(), 1);
    EXPECT_EQ(restored.size(), 1);
    // triggerZoomedSign sends restored or maximised for the present state, even though nothing
    // changed.
    w.triggerZoomedSign();
    EXPECT_EQ(restored.size(), 2);
    ShowWindow(popup.hwnd(), SW_MAXIMIZE);
    w.triggerZoomedSign();
    EXPECT_EQ(maximized.size(), 2);

    QSignalSpy visible(&w, &CefApi::Window::sigWindowVisibleChanged);
    QSignalSpy cursor(&w, &CefApi::Window::sigOsrWindowCursorChange);
    QSignalSpy frames(&w, &CefApi::Window::sigOsrWindowFrameUpdate);
    QSignalSpy errors(&w, &CefApi::Window::pageErrored);
    // Each browser report reaches the page through the matching signal. pageErrored carries the
    // pop-up's id, the URL and the code.
    lt::reportWindowVisibleChanged(popup.browser.data(), false);
    lt::reportOsrCursorChange(popup.browser.data(), 4);
    lt::reportOsrFrameUpdate(popup.browser.data());
    lt::reportPageError(popup.browser.data(), QStringLiteral("https://x/"), 502);
    ASSERT_EQ(visible.size(), 1);
    EXPECT_FALSE(visible[0][0].toBool());
    ASSERT_EQ(cursor.size(), 1);
    EXPECT_EQ(cursor[0][0].toInt(), 4);
    EXPECT_EQ(frames.size(), 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], (QVariantList{popup.id(), QStringLiteral("https://x/"), 502}));
}

// ---- Shake ----------------------------------------------------------------------------

// Five moves 2 pixels a unit around where the shake began, the first after 200 ms and
// then every 30 ms; the tick is 0 again at the end.
TEST(WindowShake, FiveMovesAroundWhereItBegan) {
    Popup popup(QRect(100, 100, 200, 100));
    wt::clearWindowPosCalls();
    const DWORD start = GetTickCount();
    popup.window->shake();
    // The tick becomes 1 as soon as shake() is called. It is polled until it returns to 0.
    EXPECT_EQ(popup.window->property("shakeWindowAnimateTick"), QVariant(1u));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return popup.window->property("shakeWindowAnimateTick").toUInt() == 0; }, 5000));
    const auto calls = posCallsOf(popup.hwnd());
    ASSERT_EQ(calls.size(), 5u);
    // Left 2, right 2, up 2, down 2, then back where it began, always at the same size.
    const QPoint expected[] = {{98, 100}, {102, 100}, {100, 98}, {100, 102}, {100, 100}};
    const DWORD at[] = {200, 230, 260, 290, 320};
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QPoint(calls[i].x, calls[i].y), expected[i]);
        EXPECT_EQ(QSize(calls[i].cx, calls[i].cy), QSize(200, 100));
        // Each move is measured from the start, so this checks that no step came early.
        EXPECT_GE(calls[i].tick - start, at[i]) << "never early";
    }
    // Steps 200 ms apart would take 800 ms at least; a busy machine delays 30 ms steps by
    // far less.
    EXPECT_LT(calls[4].tick - calls[0].tick, 800u) << "30 ms apart, not 200";
    EXPECT_EQ(popup.window->property("shakeWindowAnimateTick"), QVariant(0u));
    EXPECT_EQ(popup.rect(), QRect(100, 100, 200, 100));
}

// A shake asked for while one runs starts the steps again from where the first began:
// one chain of moves, and the window ends where it was.
TEST(WindowShake, AShakeWhileOneRunsEndsWhereTheFirstBegan) {
    Popup popup(QRect(100, 100, 200, 100));
    wt::clearWindowPosCalls();
    popup.window->shake();
    // Waits for two moves of the first shake before asking again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return posCallsOf(popup.hwnd()).size() >= 2; }, 5000));
    const size_t before = posCallsOf(popup.hwnd()).size();
    popup.window->shake();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return popup.window->property("shakeWindowAnimateTick").toUInt() == 0; }, 5000));
    // A second chain, had one been started, would have added moves in this pause.
    QTest::qWait(100);  // room for a second chain's moves, which must not come
    const auto calls = posCallsOf(popup.hwnd());
    // The second shake restarts the one chain instead of adding a second one.
    ASSERT_EQ(calls.size(), before + 5) << "the moves so far, then the five of one chain";
    for (const auto& call : calls)
        EXPECT_LE(std::abs(call.x - 100) + std::abs(call.y - 100), 2);
    EXPECT_EQ(popup.rect(), QRect(100, 100, 200, 100));
}

TEST_F(WindowOperations, TheMainWindowObjectShakesTheChannelFrame) {
    enterDocked();
    wt::clearWindowPosCalls();
    main->shake();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return main->property("shakeWindowAnimateTick").toUInt() == 0; }, 5000));
    const auto calls = posCallsOf(frame->nativeHandle());
    ASSERT_EQ(calls.size(), 5u);
    // The frame at (10, 20) first moves to (8, 20), and the fourth step goes down to (10, 22).
    EXPECT_EQ(QPoint(calls[0].x, calls[0].y), QPoint(8, 20));
    EXPECT_EQ(QSize(calls[0].cx, calls[0].cy), QSize(800, 600));
    EXPECT_EQ(QPoint(calls[3].x, calls[3].y), QPoint(10, 22));
    // In the end both the native window and Qt's geometry are back at the start.
    EXPECT_EQ(frame->realFrameGeometry(), QRect(10, 20, 800, 600));
    EXPECT_EQ(frame->geometry(), QRect(10, 20, 800, 600));
}

}  // namespace
