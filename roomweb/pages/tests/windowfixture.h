// Window objects in a channel entry: the main browser docked in the client's channel frame
// window (800 x 600 at (10, 20)) with its window object, the main window object, and
// pop-ups, browsers of their own with theirs.
#pragma once

#include <windows.h>

#include <QRect>
#include <QSharedPointer>
#include <QStringList>
#include <memory>
#include <vector>

#include "lumocefcore/browser.h"
#include "lumocefcore/testing.h"
#include "roomweb/pages/cefapiwindow.h"
#include "tests/support/browserfixture.h"
#include "win32/testing.h"

// The position calls that reached a window, in order.
inline std::vector<win32::testing::WindowPosCall> posCallsOf(HWND window) {
    std::vector<win32::testing::WindowPosCall> out;
    for (const auto& call : win32::testing::windowPosCalls()) {
        if (call.window == window)
            out.push_back(call);
    }
    return out;
}

// A browser in a window of its own with its window object.
struct Popup {
    explicit Popup(const QRect& rect = QRect(100, 100, 200, 100)) {
        BrowserWindowOptions o;
        o.x = rect.x();
        o.y = rect.y();
        o.width = rect.width();
        o.height = rect.height();
        browser = QSharedPointer<LumoCefBrowser>::create(o);
        window = std::make_unique<CefApi::Window>(browser.data(), nullptr);
    }
    HWND hwnd() const { return browser->window()->hwnd(); }
    int id() const { return browser->windowId(); }
    QStringList calls() const { return lumocefcore::testing::windowCalls(hwnd()); }
    // Its window's rectangle on the screen.
    QRect rect() const {
        RECT r{};
        GetWindowRect(hwnd(), &r);
        return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }

    QSharedPointer<LumoCefBrowser> browser;
    std::unique_ptr<CefApi::Window> window;
};

class WindowObjectTest : public BrowserTest {
protected:
    // Enters the channel and docks the main browser; `main` is its window object.
    void enterDocked() {
        setCommandLine(L"lumo.exe -pdid 5001");
        enter();
        app()->setCefMainWindowShow(true);
        main = std::make_unique<CefApi::Window>(browser(), nullptr);
    }
    std::unique_ptr<CefApi::Window> main;
};
