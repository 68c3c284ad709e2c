#include "roomweb/desktop/systeminfo/hardwareapi.h"

HardwareApi::HardwareApi(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("LumoHardware"));
}
