// The page object "OnAirCard": the photos of a broadcaster's on-air card.
// Made without a QObject parent; the channel's shared pointer owns it. So far only its
// place in the channel; GUI thread only.
#pragma once

#include "roomweb/jsapi/lumochannelobject.h"

class LumoOnAirCard : public LumoChannelObject {
    Q_OBJECT
public:
    LumoOnAirCard(QObject* channel, IKZComRoot* comRoot);

    // Connects the card's photo source to the page; called by the channel when it joins.
    void connectPhotoSignal();
};
