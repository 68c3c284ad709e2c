// The JavaScript binding: one per process. Pages of a browser reach the window object
// added for that browser's CEF id. The binding does not own the objects it is given.
#pragma once

class QObject;

class LumoCefV8BindApp2 {
public:
    static LumoCefV8BindApp2* getInstance();

    // Replaces an object already added for the id.
    void addWindowObject(int cefBrowserId, QObject* window);
    void removeWindowObject(int cefBrowserId);
    // Null when none was added for the id, or it is gone.
    QObject* getWindowObject(int cefBrowserId) const;

private:
    LumoCefV8BindApp2() = default;
};
