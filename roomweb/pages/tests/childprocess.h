// Running tests of this program in a process of their own: for what a process keeps for
// its life (a value cached once) or what a killed process leaves behind. The child test
// finds the variable kChildVariable set and does its part; run normally, it skips.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

constexpr char kChildVariable[] = "ROOMWEB_TEST_CHILD";

inline bool isChildProcess() {
    return !qEnvironmentVariableIsEmpty(kChildVariable);
}

// The value given to the child, or "" in a normal run.
inline QString childValue() {
    return qEnvironmentVariable(kChildVariable);
}

// Starts this program with only the test `name` (Suite.Test), kChildVariable set to
// `value`. The caller waits for it, reads it, or kills it.
inline void startChild(QProcess& process, const QString& name, const QString& value) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), value);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=") + name});
}
