// The UI framework's top-level frame windows and the filters that see their native
// window messages.
//
// On the client a frame's native handle is its winId(). The stand-in's Qt windows are
// not windows of the Windows API stand-in, so each frame keeps a window of that API of
// its own: nativeHandle() answers it, its rectangle is the frame's real geometry, and
// every message it receives goes through the installed filters. GUI thread only.
#pragma once

#include <windows.h>

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QWidget>

class GexFrameWindow;

// Sees the frame's native messages before the frame does. Not owned by the frame:
// whoever installs a filter removes and deletes it.
class KZAbstractWinEvenFilter : public QObject {
    Q_OBJECT
public:
    explicit KZAbstractWinEvenFilter(QWidget* frame);
    // True when the message is consumed; `result` is then the window's answer.
    virtual bool winEvent(MSG* msg, long* result) = 0;

protected:
    QWidget* frame() const { return m_frame; }

private:
    QWidget* m_frame;
};

// A frame shown takes the native keyboard focus, as a newly shown window is activated;
// a frame hidden while it has the focus hands it to the frame that owns it (or to none).
class GexFrameWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString frameStyle READ frameStyle WRITE setFrameStyle)
    Q_PROPERTY(int titlebarHeight READ titlebarHeight WRITE setTitlebarHeight)
public:
    explicit GexFrameWindow(QWidget* parent = nullptr);
    ~GexFrameWindow() override;

    // "FrameLess" draws no frame around the window; other styles keep the system's.
    void setFrameStyle(const QString& style);
    QString frameStyle() const { return m_frameStyle; }
    // The height of the framework's title bar at the top of the window; kept, not drawn.
    void setTitlebarHeight(int height) { m_titlebarHeight = height; }
    int titlebarHeight() const { return m_titlebarHeight; }

    HWND nativeHandle() const { return m_hwnd; }
    // The native window's rectangle on the screen, in screen pixels, edges inclusive.
    QRect realFrameGeometry() const;
    void installWinEvenFilter(KZAbstractWinEvenFilter* filter);
    void removeWinEvenFilter(KZAbstractWinEvenFilter* filter);
    QList<KZAbstractWinEvenFilter*> winEvenFilters() const { return m_filters; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    HWND m_hwnd = nullptr;
    QList<KZAbstractWinEvenFilter*> m_filters;
    QString m_frameStyle;
    int m_titlebarHeight = 0;
};

class GexWinAPI {
public:
    // Whether the desktop composes windows (DWM); set by tests.
    static bool IsCompositionEnabled();
};
