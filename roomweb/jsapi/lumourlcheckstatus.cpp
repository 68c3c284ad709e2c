/*
 * Registers the "UrlCheck" page service on its parent, both as this object's name and as the
 * parent's property.
 */
#include "roomweb/jsapi/lumourlcheckstatus.h"

#include <QVariant>

LumoUrlCheckStatus::LumoUrlCheckStatus(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("UrlCheck"));
    if (parent)
        parent->setProperty("UrlCheck", QVariant::fromValue<QObject*>(this));
}

LumoUrlCheckStatus::~LumoUrlCheckStatus() = default;
