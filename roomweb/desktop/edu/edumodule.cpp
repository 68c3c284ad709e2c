#include "roomweb/desktop/edu/edumodule.h"

#include <QVariant>

EduModule::EduModule(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Edu"));
    if (parent)
        parent->setProperty("Edu", QVariant::fromValue<QObject*>(this));
}

EduModule::~EduModule() = default;
