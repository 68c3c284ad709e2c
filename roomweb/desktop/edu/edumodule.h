// The page object "Edu" of desktop sharing: made by the root with the root as parent,
// which alone owns it; its child "DsDesktop" runs the shares.
#pragma once

#include <QObject>
#include <QVariantList>

class DsDesktop;

class EduModule : public QObject {
    Q_OBJECT
public:
    // Sets the parent's property "Edu" to this object and makes the "DsDesktop" child.
    explicit EduModule(QObject* parent);
    ~EduModule() override;

    DsDesktop* desktop() const { return m_desktop; }

    // [left, top, right, bottom] of the window in the screen's pixels, right and bottom
    // exclusive, without the invisible resize borders where the system tells them; four
    // zeros for a number that names no window.
    Q_INVOKABLE QVariantList getWindowRect(quint32 hwnd);

private:
    DsDesktop* m_desktop;
};
