#include "lumocefv8bind2/v8bindapp.h"

#include <QObject>

LumoCefV8BindApp2* LumoCefV8BindApp2::getInstance() {
    static auto* app = new LumoCefV8BindApp2;
    return app;
}

void LumoCefV8BindApp2::addWindowObject(int cefBrowserId, QObject* window) {
    m_windows.insert(cefBrowserId, window);
}

void LumoCefV8BindApp2::removeWindowObject(int cefBrowserId) {
    m_windows.remove(cefBrowserId);
}

QObject* LumoCefV8BindApp2::getWindowObject(int cefBrowserId) const {
    return m_windows.value(cefBrowserId).data();
}
