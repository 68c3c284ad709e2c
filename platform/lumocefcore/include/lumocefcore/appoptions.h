// The start options of the CEF wrapper.
#pragma once

#include <QString>
#include <QtGlobal>

struct LumoCefAppOptions {
    int enabled = 0;
    QString userAgent;
    QString cachePath;
    QString proxyServer;
    // The program started for every CEF sub-process; empty: the running program.
    QString subProcessPath;
    // Kept as passed; the plug-in passes -1.
    int reserved = 0;
    bool disableGpu = false;
    // The own IM id, 0 when unknown.
    quint64 imId = 0;
};
