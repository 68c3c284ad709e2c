// State shared by the stand-in's sources and its testing header.
#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QSharedPointer>
#include <QStringList>

#include "lumocefcore/appoptions.h"
#include "lumocefcore/testing.h"
#include "platform/recorder.h"

class LumoCefBrowser;

namespace lumocefcore::detail {

// Guarded by `mutex`, but for the recorders, which have their own locks.
struct State {
    QMutex mutex;
    platform::Recorder<QString, QStringList> coreCalls;
    int debugPort = 0;
    platform::Recorder<testing::SentReport, QList<testing::SentReport>> reports;

    platform::Recorder<QString, QStringList> cmdArgs;
    bool hasInitOptions = false;
    LumoCefAppOptions initOptions;
    bool initResultSet = false;
    int initResult = 0;
    void (*messageLoop)() = nullptr;
    QList<QPair<QString, QString>> mappedResources;
    QMap<int, LumoCefBrowser*> browsers;
    // Window ids from the OSR host's range (setWinIdGeneratorModeAndParam).
    bool osrWindowIds = false;
    bool popupCreationFails = false;
    bool announceBrowsers = false;
    // Pop-ups made by createPopupBrowser, kept until closed.
    QList<QSharedPointer<LumoCefBrowser>> keptPopups;

    platform::Recorder<testing::WindowCall, QList<testing::WindowCall>> windowCalls;

    testing::CrashControls crash;
    platform::Recorder<QString, QStringList> crashCalls;
};

State& state();
void recordCall(const QString& call);
void recordCrashCall(const QString& call);
void addBrowser(LumoCefBrowser* browser);
void removeBrowser(LumoCefBrowser* browser);
// The next window id of the process's range.
int nextWindowId();
// A browser was made: when tests asked for announcements, it is announced from the event
// loop.
void browserMade(LumoCefBrowser* browser);
// A browser was closed: the core lets go of it (from the event loop) and, when tests
// asked for announcements, says so.
void browserClosing(LumoCefBrowser* browser);
// The parts of testing::reset() that live beside the state they restore.
void resetReports();
void resetConfigValues();
void resetResources();

}  // namespace lumocefcore::detail
