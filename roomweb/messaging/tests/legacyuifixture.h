// The legacy UI over the usual stand-in client (see MessagingTest) with the client's own
// channel UI installed (client::testing::NativeUiServices), the channel window with its
// frame at (100, 200), 800 x 600, on one 1920 x 1080 screen, the cursor at (500, 400),
// and a stand-in app that is joined and records the main window's activations. The web
// pop-up menus are the page services' (linked in), as the library registers them.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <memory>

#include "client/testing.h"
#include "gexfw/framewindow.h"
#include "gexfw/testing.h"
#include "kzbase/testing.h"
#include "roomweb/channeltree/lumochanneltreestate.h"
#include "roomweb/messaging/legacywebmenus.h"
#include "roomweb/messaging/lumochannellegacyui.h"
#include "roomweb/messaging/tests/messagingfixture.h"
#include "tests/support/standinapp.h"
#include "win32/testing.h"

class LegacyUiTest : public MessagingTest {
protected:
    static constexpr uint32_t kCursorX = 500;
    static constexpr uint32_t kCursorY = 400;

    LegacyUiTest() {
        win32::testing::setMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}});
        win32::testing::setCursorPos(kCursorX, kCursorY);
        gexfw::testing::addChannelWidgets(&frame);
        gexfw::testing::setFrameGeometry(&frame, QRect(100, 200, 800, 600));
        window->frame = &frame;
        client::testing::setServiceInterface<ILumoChannelWindow>("com.lumo.channelservice", window);
    }
    ~LegacyUiTest() override {
        legacy.reset();
        LumoChannelTreeState::instance()->setAllFolderExpandState(true);
        window->frame = nullptr;
        drain();
    }

    // The object as the channel makes it; it connects at once while the app is joined.
    LumoChannelLegacyUI& make() {
        legacy = std::make_unique<LumoChannelLegacyUI>(&channel, ::getComRoot());
        return *legacy;
    }
    // Runs the deletions that were asked for (closed menus, let-go web menus).
    static void drain() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The texts of the log lines written under `tag`, in order.
    QStringList logged(const char* tag) const {
        QStringList out;
        for (const kzbase::testing::LogLine& line : log.lines()) {
            if (line.tag == tag)
                out << QString::fromStdString(line.textUtf8());
        }
        return out;
    }
    // The web menu of a wrapper, found by its window's object name; null when gone.
    static QWidget* webMenu(const QString& objectName = QStringLiteral("LumoCefMenu")) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == objectName)
                return w;
        }
        return nullptr;
    }

    StandInApp app;
    client::testing::NativeUiServices native = client::testing::installNativeUiServices();
    comptr<client::testing::ChannelWindow> window =
        client::testing::make<client::testing::ChannelWindow>();
    GexFrameWindow frame;
    QObject channel;
    std::unique_ptr<LumoChannelLegacyUI> legacy;
};
