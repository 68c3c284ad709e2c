// The helper processes of the video player and of the video-on-demand service: one
// process-wide object each, holding the helper's process while it runs. GUI thread.
#pragma once

#include <windows.h>

#include <QObject>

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
    // Ends the held process and forgets it; nothing without one.
    void kill();

private:
    int m_kind;
    HANDLE m_process = nullptr;
};
