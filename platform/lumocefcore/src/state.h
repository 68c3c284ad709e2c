// State shared by the stand-in's sources and its testing header.
#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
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

    testing::CrashControls crash;
    platform::Recorder<QString, QStringList> crashCalls;
};

State& state();
void recordCall(const QString& call);
void recordCrashCall(const QString& call);
void addBrowser(LumoCefBrowser* browser);
void removeBrowser(LumoCefBrowser* browser);
// The parts of testing::reset() that live beside the state they restore.
void resetReports();
void resetConfigValues();

}  // namespace lumocefcore::detail
