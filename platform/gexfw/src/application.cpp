#include "gexfw/application.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <memory>

#include "gexfw/testing.h"
#include "platform/recorder.h"
#include "state.h"

namespace {

platform::Recorder<QString, QStringList>& taskLog() {
    static auto* log = new platform::Recorder<QString, QStringList>;
    return *log;
}

void queue(IAsyncTaskBase* task) {
    if (!task)
        return;
    std::shared_ptr<IAsyncTaskBase> owned(task);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;  // nothing can run it: deleted at once
    // Queued even from the GUI thread itself, so that a task never runs inside the
    // caller's frame. The functor (and with it the task) is freed with the event.
    QMetaObject::invokeMethod(
        app, [owned] { owned->run(); }, Qt::QueuedConnection);
}

}  // namespace

void GexApplication::appendBreakingTask(IAsyncTaskBase* task) {
    taskLog().record(QStringLiteral("appendBreakingTask"));
    queue(task);
}

void GexApplication::appendTask(IAsyncTaskBase* task) {
    taskLog().record(QStringLiteral("appendTask"));
    queue(task);
}

GexApplication* gexApp() {
    static GexApplication app;
    return QCoreApplication::instance() ? &app : nullptr;
}

namespace gexfw::testing {

QStringList appendedTasks() {
    return taskLog().calls();
}

}  // namespace gexfw::testing

namespace gexfw::detail {

void resetTasks() {
    taskLog().reset();
}

}  // namespace gexfw::detail
