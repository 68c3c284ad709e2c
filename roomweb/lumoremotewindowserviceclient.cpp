#include "lumoremotewindowserviceclient.h"

LumoRemoteWindowServiceWrapper::LumoRemoteWindowServiceWrapper(QObject* parent) : QObject(parent) {}

LumoRemoteWindowServiceClient::LumoRemoteWindowServiceClient(const QString& nodeName,
                                                             QObject* parent)
    : QObject(parent), m_nodeName(nodeName), m_wrapper(new LumoRemoteWindowServiceWrapper(this)) {}
