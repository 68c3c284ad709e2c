/*
 * Keeps the binding's window objects in one process-wide map from CEF browser id to QPointer,
 * guarded by a mutex. Because of the QPointer, getWindowObject returns null once an object is
 * destroyed, even without removeWindowObject. reset() empties the map and is registered with
 * platform::testing.
 */
#include "lumocefv8bind2/v8bindapp.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>

#include "lumocefv8bind2/testing.h"
#include "platform/testing.h"

namespace {

// The binding's window objects by CEF id (the binding is one per process).
struct Windows {
    mutable QMutex mutex;
    QMap<int, QPointer<QObject>> byId;
};

Windows& windows() {
    static auto* w = new Windows;
    return *w;
}

}  // namespace

LumoCefV8BindApp2* LumoCefV8BindApp2::getInstance() {
    static auto* app = new LumoCefV8BindApp2;
    return app;
}

void LumoCefV8BindApp2::addWindowObject(int cefBrowserId, QObject* window) {
    QMutexLocker lock(&windows().mutex);
    // insert overwrites an existing entry for the same id.
    windows().byId.insert(cefBrowserId, window);
}

void LumoCefV8BindApp2::removeWindowObject(int cefBrowserId) {
    QMutexLocker lock(&windows().mutex);
    windows().byId.remove(cefBrowserId);
}

QObject* LumoCefV8BindApp2::getWindowObject(int cefBrowserId) const {
    QMutexLocker lock(&windows().mutex);
    return windows().byId.value(cefBrowserId).data();
}

namespace lumocefv8bind2::testing {

void reset() {
    QMutexLocker lock(&windows().mutex);
    windows().byId.clear();
}

}  // namespace lumocefv8bind2::testing

namespace {
const platform::testing::ResetRegistration g_reset(&lumocefv8bind2::testing::reset);
}
