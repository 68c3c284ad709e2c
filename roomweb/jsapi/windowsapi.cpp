/*
 * Registers the "WindowsApi" page service on its parent, both as the object name and as the
 * parent's property.
 */
#include "roomweb/jsapi/windowsapi.h"

#include <QVariant>

WindowsApi::WindowsApi(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("WindowsApi"));
    if (parent)
        parent->setProperty("WindowsApi", QVariant::fromValue<QObject*>(this));
}

WindowsApi::~WindowsApi() = default;
