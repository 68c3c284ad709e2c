/*
 * Builds the page object "OnAirCard" with no QObject parent and Reach::DynamicProperty.
 */
#include "roomweb/jsapi/lumoonaircard.h"

LumoOnAirCard::LumoOnAirCard(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "OnAirCard", Reach::DynamicProperty, Parent::None) {}

void LumoOnAirCard::connectPhotoSignal() {}
