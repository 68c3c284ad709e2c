#include "roomweb/desktop/edu/edumodule.h"

#include <windows.h>

#include <QVariant>

#include "roomweb/core/boundary.h"
#include "roomweb/desktop/edu/dsdesktop.h"
#include "roomweb/desktop/edu/dwmapiloader.h"

EduModule::EduModule(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Edu"));
    if (parent)
        parent->setProperty("Edu", QVariant::fromValue<QObject*>(this));
    m_desktop = new DsDesktop(this);
}

EduModule::~EduModule() = default;

QVariantList EduModule::getWindowRect(quint32 hwnd) {
    return lumo::guarded("EduModule::getWindowRect", QVariantList{0, 0, 0, 0}, [&] {
        RECT rect{0, 0, 0, 0};
        // A page's number is only looked up: the system answers for windows alone.
        const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(hwnd));
        if (IsWindow(window) && !dwmExtendedFrameBounds(window, &rect)) {
            rect = RECT{0, 0, 0, 0};
            GetWindowRect(window, &rect);
        }
        return QVariantList{int(rect.left), int(rect.top), int(rect.right), int(rect.bottom)};
    });
}
