// A channel entry with the client's channel frame window in place: the frame is a
// stand-in frame window at a known rectangle, handed out by the channel service.
#pragma once

#include <QCoreApplication>
#include <memory>

#include "gexfw/framewindow.h"
#include "gexfw/testing.h"
#include "lumocefcore/testing.h"
#include "roomweb/app/lumocefbrowsercreator.h"
#include "tests/support/entryfixture.h"

class BrowserTest : public EntryWithMemoriesTest {
protected:
    BrowserTest() {
        // CEF starts once per process; each test's app starts it again, so that the
        // core's page events reach that app.
        LumoCefBrowserCreator::setModuleHandle(nullptr);
        gexfw::testing::addChannelWidgets(frame.get());
        gexfw::testing::setFrameGeometry(frame.get(), QRect(QPoint(10, 20), QPoint(809, 619)));
        services.channelWindow->frame = frame.get();
    }
    ~BrowserTest() override {
        RoomwebApp::destroy();
        LumoCefBrowserCreator::setModuleHandle(nullptr);
        services.channelWindow->frame = nullptr;
    }

    // Delivers what was queued (the app's reactions to page events are queued).
    static void drain() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents();
    }
    LumoCefBrowser* browser() { return app()->mainBrowser().data(); }
    HWND browserHwnd() { return browser() ? browser()->window()->hwnd() : nullptr; }
    static RECT rectOf(HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        return r;
    }

    std::unique_ptr<GexFrameWindow> frame = std::make_unique<GexFrameWindow>();
};
