// The UI framework's top-level frame windows and the filters that see their native
// window messages.
//
// On the client a frame's native handle is its winId(). The stand-in's Qt windows are
// not windows of the Windows API stand-in, so each frame keeps a window of that API of
// its own: nativeHandle() answers it, its rectangle is the frame's real geometry, and
// every message it receives goes through the installed filters. The frame and its
// native window are kept in step both ways: the frame's own calls (show, hide,
// showMinimized, showMaximized, move, resize, setMinimumSize) change the native window,
// and a change of the native window through the window functions (SetWindowPos,
// MoveWindow, ShowWindow, setFrameGeometry) changes the frame's geometry, visibility and
// minimised or maximised state. The native window is made shown, at the frame's first
// geometry; the frame itself starts hidden, as any widget. GUI thread only.
#pragma once

#include <windows.h>

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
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
    // A frame with the framework's frame style flags (0x1F: a plain anchor window).
    // Partly emulated: the flags are kept, not applied.
    GexFrameWindow(QWidget* parent, int frameFlags);
    ~GexFrameWindow() override;

    // "FrameLess" draws no frame around the window; other styles keep the system's.
    void setFrameStyle(const QString& style);
    QString frameStyle() const { return m_frameStyle; }
    // The height of the framework's title bar at the top of the window; kept, not drawn.
    void setTitlebarHeight(int height) { m_titlebarHeight = height; }
    int titlebarHeight() const { return m_titlebarHeight; }

    int frameFlags() const { return m_frameFlags; }
    HWND nativeHandle() const { return m_hwnd; }
    // The native window's rectangle on the screen, in screen pixels, edges inclusive.
    QRect realFrameGeometry() const;
    void installWinEvenFilter(KZAbstractWinEvenFilter* filter);
    void removeWinEvenFilter(KZAbstractWinEvenFilter* filter);
    QList<KZAbstractWinEvenFilter*> winEvenFilters() const { return m_filters; }

    // The widget's calls, which also move or size the native window at once (a hidden
    // widget would tell of its new geometry only when shown).
    void move(int x, int y);
    void move(const QPoint& pos) { move(pos.x(), pos.y()); }
    void resize(int w, int h);
    void resize(const QSize& size) { resize(size.width(), size.height()); }
    void setMinimumSize(int minw, int minh);
    void setMinimumSize(const QSize& size) { setMinimumSize(size.width(), size.height()); }
    // Shows or hides the native window too; visibleChanged follows a change.
    void setVisible(bool visible) override;

    // The record window's: the client shows the record's file name afresh (it is told by
    // name, queued). The calls are counted for tests.
    Q_INVOKABLE void updateRecordName() { ++m_recordNameUpdates; }
    int recordNameUpdates() const { return m_recordNameUpdates; }

signals:
    void visibleChanged(bool visible);
    // The window stopped being the active window.
    void deactivated();
    // The accompaniment setting window is about to close.
    void aboutToClose();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The frame's geometry and state onto the native window, and back.
    void pushToNative();
    void pullFromNative();

    HWND m_hwnd = nullptr;
    QList<KZAbstractWinEvenFilter*> m_filters;
    QString m_frameStyle;
    int m_titlebarHeight = 0;
    int m_recordNameUpdates = 0;
    int m_frameFlags = 0;
    // Set while one side is being brought in step with the other.
    bool m_syncing = false;
    // The native window as last seen: only what changed there is taken over.
    struct NativeLook {
        QRect rect;
        bool visible = false;
        bool iconic = false;
        bool zoomed = false;
    };
    NativeLook m_native;
};

class GexWinAPI {
public:
    // Whether the desktop composes windows (DWM); set by tests.
    static bool IsCompositionEnabled();
};
