// The helper processes of the video player ("videoplayer.dll", kind 0) and of the micro
// video-on-demand service ("minireelsvc.dll", kind 1): modules of the client that run in
// a process of their own, hosted by the client's external host executable. One
// process-wide object each starts its helper on demand, notices when it ended, and ends
// it when the channel is left. GUI thread.
#pragma once

#include <windows.h>

#include <QObject>
#include <QString>

class VideoPlayerServerProcess : public QObject {
    Q_OBJECT
public:
    explicit VideoPlayerServerProcess(int kind, QObject* parent = nullptr);
    ~VideoPlayerServerProcess() override;

    // Kind 0, the video player.
    static VideoPlayerServerProcess* videoPlayerInstance();
    // Kind 1, the video-on-demand service.
    static VideoPlayerServerProcess* minireelsvcInstance();

    int kind() const { return m_kind; }
    // Takes over the handle of a started helper process (closing one held before).
    void setProcess(HANDLE process);
    bool hasProcess() const { return m_process != nullptr; }

    // True when the helper runs, already or newly started.
    bool ensureStarted();
    // Starts a new helper with commandLine(); false when it cannot be started.
    bool start();
    // The host executable with the module, the own process, the own IM id and a new
    // instance GUID: every call makes a new GUID.
    QString commandLine() const;
    // Ends the held process and forgets it; nothing without one.
    void kill();

private:
    int m_kind;
    HANDLE m_process = nullptr;
};
