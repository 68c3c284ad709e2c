#include "roomweb/friend/friendmodlue.h"

#include <QVariant>

#include "roomweb/core/logrecord.h"

FriendModlue::FriendModlue(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Friend"));
    if (parent)
        parent->setProperty("Friend", QVariant::fromValue<QObject*>(this));
    LUMO_LOG("RazaRuzizid", 1) << "parent=" << static_cast<const void*>(parent);
}

FriendModlue::~FriendModlue() = default;

void FriendModlue::init() {}
