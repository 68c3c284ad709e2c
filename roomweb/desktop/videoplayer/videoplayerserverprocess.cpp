#include "roomweb/desktop/videoplayer/videoplayerserverprocess.h"

#include <utility>

#include "roomweb/core/logrecord.h"

VideoPlayerServerProcess::VideoPlayerServerProcess(int kind, QObject* parent)
    : QObject(parent), m_kind(kind) {}

VideoPlayerServerProcess::~VideoPlayerServerProcess() {
    if (m_process)
        CloseHandle(m_process);
}

VideoPlayerServerProcess* VideoPlayerServerProcess::videoPlayerInstance() {
    static VideoPlayerServerProcess instance(0);
    return &instance;
}

VideoPlayerServerProcess* VideoPlayerServerProcess::minireelsvcInstance() {
    static VideoPlayerServerProcess instance(1);
    return &instance;
}

void VideoPlayerServerProcess::setProcess(HANDLE process) {
    if (m_process && m_process != process)
        CloseHandle(m_process);
    m_process = process;
}

void VideoPlayerServerProcess::kill() {
    if (!m_process)
        return;
    LUMO_LOG("VideoPlayerServerProcess", 1) << "kill videoplayer";
    HANDLE process = std::exchange(m_process, nullptr);
    TerminateProcess(process, 0);
    CloseHandle(process);
}
