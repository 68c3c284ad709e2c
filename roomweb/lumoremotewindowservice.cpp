#include "roomweb/lumoremotewindowservice.h"

// The name the clients look for.
LumoRemoteWindowService::LumoRemoteWindowService(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("remoteowindowservice"));
}
