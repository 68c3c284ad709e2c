#include "gexfw/application.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <memory>

void GexApplication::appendBreakingTask(IAsyncTaskBase* task) {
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

GexApplication* gexApp() {
    static GexApplication app;
    return QCoreApplication::instance() ? &app : nullptr;
}
