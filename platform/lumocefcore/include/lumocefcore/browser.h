// A browser of the CEF wrapper: its CEF id, its native window and its life. A live
// browser is found by its CEF id through LumoCefCoreApp::getBrowserByCefId.
#pragma once

#include <QObject>
#include <QString>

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

    // Off-screen rendering: a browser drawn by the OSR host for another process's window
    // is in host mode; one the OSR host shows in a window of its own is in browser mode.
    bool osrHostMode = false;
    bool osrBrowserMode = false;
};

class LumoCefBrowser : public QObject {
    Q_OBJECT
public:
    explicit LumoCefBrowser(const BrowserWindowOptions& options, QObject* parent = nullptr);
    ~LumoCefBrowser() override;

    int cefId() const { return m_cefId; }
    QString url() const { return m_options.url; }
    const BrowserWindowOptions& options() const { return m_options; }
    bool isClosed() const { return m_closed; }
    bool isOsrHostMode() const { return m_options.osrHostMode; }
    bool isOsrBrowserMode() const { return m_options.osrBrowserMode; }

    void close();
    void focusBrowser();
    // Loads `url` in the main frame; url() answers it from then on.
    void navigate(const QString& url);

signals:
    void closed();

private:
    int m_cefId;
    BrowserWindowOptions m_options;
    bool m_closed = false;
};
