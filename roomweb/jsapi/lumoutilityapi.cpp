/*
 * Registers the "Utility" page service on its parent, both as the object name and as the parent's
 * property.
 */
#include "roomweb/jsapi/lumoutilityapi.h"

#include <QVariant>

LumoUtilityApi::LumoUtilityApi(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Utility"));
    if (parent)
        parent->setProperty("Utility", QVariant::fromValue<QObject*>(this));
}

LumoUtilityApi::~LumoUtilityApi() = default;
