// The page-facing window object of one browser ("CefWindow-cefid-<id>-<pid>"). Made by
// the browser creator when CEF reports the browser and freed when the browser closes;
// pages reach it through the JavaScript binding and other processes through a node. Its
// child "IPC" (its property of that name) carries the browser's inter-window messages.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include "lumocefcore/browser.h"

class LumoIPC;

namespace CefApi {

class Window : public QObject {
    Q_OBJECT
public:
    Window(QPointer<LumoCefBrowser> browser, QObject* parent);
    ~Window() override;

    // Null once the browser is gone.
    LumoCefBrowser* browser() const { return m_browser.data(); }
    LumoIPC* ipc() const;

    // "windowId", "windowHandle", "cefId", "isOsr" and "channelWindowHandle" of any
    // browser; empty for none. Defined with the app, whose values it reads.
    static QVariantMap getBrowserWindowInfo(LumoCefBrowser* browser);

private:
    QPointer<LumoIPC> m_ipc;  // a child
    QPointer<LumoCefBrowser> m_browser;
};

}  // namespace CefApi
