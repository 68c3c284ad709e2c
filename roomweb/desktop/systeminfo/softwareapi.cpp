#include "roomweb/desktop/systeminfo/softwareapi.h"

SoftwareApi::SoftwareApi(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("LumoSoftware"));
}
