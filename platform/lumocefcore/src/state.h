// State shared by the stand-in's sources and its testing header.
#pragma once

#include <QList>
#include <QMutex>
#include <QStringList>

#include "lumocefcore/testing.h"

namespace lumocefcore::detail {

struct State {
    QMutex mutex;
    QStringList coreCalls;
    int debugPort = 0;
    QList<testing::SentReport> reports;
};

State& state();
void recordCall(const QString& call);

}  // namespace lumocefcore::detail
