#include "roomweb/desktop/overlay/lumooverlay.h"

#include <QVariant>

LumoOverlay::LumoOverlay(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Overlay"));
    if (parent)
        parent->setProperty("Overlay", QVariant::fromValue<QObject*>(this));
}

LumoOverlay::~LumoOverlay() = default;
