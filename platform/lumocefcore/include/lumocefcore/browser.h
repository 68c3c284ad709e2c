// A browser of the CEF wrapper: its CEF id, its native window and its life. A live
// browser is found by its CEF id or its window id through LumoCefCoreApp. Its main
// frame id is 0 until CEF has made the browser (announced with browserCreated).
#pragma once

#include <windows.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "lumocefcore/window.h"

// The options of a new browser window. Sizes and positions are in pixels of the screen.
struct BrowserWindowOptions {
    QString url;
    bool frameless = false;
    bool transparent = false;
    bool resizable = true;
    bool topMost = false;
    bool visible = true;
    int x = 0;
    int y = 0;
    int border = 0;
    int width = 0;
    int height = 0;
    bool showInTaskbar = false;
    int parentHandle = 0;
    // Areas of the page that drag the window, in window coordinates.
    std::vector<RECT> captionRects;
    // The name of a shared memory handed to the page.
    std::string sharemem;
    // Kept as passed; the plug-in passes 1.
    int reserved = 0;

    // Off-screen rendering: a browser drawn by the OSR host for another process's window
    // is in host mode; one the OSR host shows in a window of its own is in browser mode,
    // made so here or asked for with the OSR flag and the core's browser-mode value
    // (LumoCefCoreApp::getOsrBrowserModeValue).
    bool osrHostMode = false;
    bool osrBrowserMode = false;
    bool osr = false;
    int osrBrowserModeValue = 0;
};

class LumoCefBrowser : public QObject {
    Q_OBJECT
public:
    explicit LumoCefBrowser(const BrowserWindowOptions& options, QObject* parent = nullptr);
    ~LumoCefBrowser() override;

    int cefId() const { return m_cefId; }
    // Unique among the windows of the client's processes.
    int windowId() const { return m_windowId; }
    qint64 mainFrameId() const { return m_mainFrameId; }
    void setMainFrameId(qint64 id) { m_mainFrameId = id; }
    minilib::Window* window() const { return m_window.get(); }
    QString url() const { return m_options.url; }
    const BrowserWindowOptions& options() const { return m_options; }
    bool isClosed() const { return m_closed; }
    bool isOsrHostMode() const { return m_options.osrHostMode; }
    bool isOsrBrowserMode() const;

    void close();
    void focusBrowser();
    // Loads `url` in the main frame; url() answers it from then on.
    void navigate(const QString& url);
    void runJavaScript(const QString& code);
    QStringList scriptsRun() const { return m_scripts; }
    // Shows or hides the window; windowVisibleChanged follows a change.
    void show();
    void hide();
    void reload();
    void reloadIgnoreCache();

signals:
    void closed();
    void windowVisibleChanged(bool visible);
    // The window was restored, minimised or maximised. Whoever sees the change first
    // raises it, also by name (the plug-in's channel window filter does); the wrapper
    // repaints.
    void windowStateChanged();
    // The browser's native window is gone (testing::reportWindowDestroyed).
    void windowDestroyed(int windowId);
    // Off-screen rendering: the page's cursor changed, a frame was drawn
    // (testing::reportOsrCursorChange, testing::reportOsrFrameUpdate).
    void osrWindowCursorChange(int type);
    void osrWindowFrameUpdate();
    // A page failed to load (testing::reportPageError).
    void pageErrored(int windowId, const QString& failedUrl, int statusCode);

private:
    int m_cefId;
    int m_windowId;
    qint64 m_mainFrameId = 0;
    BrowserWindowOptions m_options;
    std::unique_ptr<minilib::Window> m_window;
    QStringList m_scripts;
    bool m_closed = false;
};
