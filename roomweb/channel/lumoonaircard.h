// The page object "OnAirCard": the photos of a broadcaster's on-air card, asked of the
// client's card and relayed to pages.
//
// Made without a QObject parent; the channel's shared pointer owns it. GUI thread only.
#pragma once

#include <QStringList>

#include "client/addonservices.h"
#include "roomweb/channel/base/lumochannelobject.h"

class LumoOnAirCard : public LumoChannelObject {
    Q_OBJECT
public:
    LumoOnAirCard(QObject* channel, IKZComRoot* comRoot);

    // Asks the card for the user's photos; false without the card.
    Q_INVOKABLE bool queryInfo(quint32 uid);

    // Connects the card's photo source to the page (once); called by the channel when it
    // connects the client's signals.
    void connectPhotoSignal();

signals:
    void photoUpdated(quint32 user, QStringList url);

private slots:
    // Pages take 32-bit uids: photos of a user beyond them are not relayed.
    void on_multiPhotoUpdated(UID_T uid, const QStringList& urls);

private:
    // The card's photo source, looked up afresh; null without one.
    ILumoOnAirCardData* _cardData();
};
