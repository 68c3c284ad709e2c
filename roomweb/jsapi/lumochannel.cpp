#include "roomweb/jsapi/lumochannel.h"

#include <QVariant>

// The root declares "Channel" itself and answers it by the child's name, so the dynamic
// property set here stays unset there.
LumoChannel::LumoChannel(QObject* parent, IKZComRoot* comRoot)
    : QObject(parent), m_comRoot(comRoot) {
    setObjectName(QStringLiteral("Channel"));
    if (parent)
        parent->setProperty("Channel", QVariant::fromValue<QObject*>(this));
}

LumoChannel::~LumoChannel() = default;
