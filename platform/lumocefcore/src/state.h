// State shared by the stand-in's sources and its testing header.
#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QStringList>

#include "lumocefcore/appoptions.h"
#include "lumocefcore/testing.h"

class LumoCefBrowser;

namespace lumocefcore::detail {

struct State {
    QMutex mutex;
    QStringList coreCalls;
    int debugPort = 0;
    QList<testing::SentReport> reports;

    QStringList cmdArgs;
    bool hasInitOptions = false;
    LumoCefAppOptions initOptions;
    bool initResultSet = false;
    int initResult = 0;
    void (*messageLoop)() = nullptr;
    QList<QPair<QString, QString>> mappedResources;
    QMap<int, LumoCefBrowser*> browsers;

    testing::CrashControls crash;
    QStringList crashCalls;
};

State& state();
void recordCall(const QString& call);
void recordCrashCall(const QString& call);
void addBrowser(LumoCefBrowser* browser);
void removeBrowser(LumoCefBrowser* browser);

}  // namespace lumocefcore::detail
