/*
 * Relays the photos of a broadcaster's on-air card between the client's channel service and pages.
 * queryInfo asks the card's photo source for a user's photos, and the answer comes later through
 * the source's photo signal, which connectPhotoSignal attaches to on_multiPhotoUpdated for
 * re-emission as photoUpdated. The photo source is looked up through the channel service again on
 * every call, and each entry runs under lumo::guarded with its own name.
 */
#include "roomweb/channel/lumoonaircard.h"

#include <limits>

#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/comservice.h"

LumoOnAirCard::LumoOnAirCard(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "OnAirCard", Reach::DynamicProperty, Parent::None) {}

ILumoOnAirCardData* LumoOnAirCard::_cardData() {
    comptr<ILumoOnAirCard> card =
        getServiceInterface<ILumoOnAirCard>(comRoot(), lumo::service::kChannelService);
    return card ? card->cardData() : nullptr;
}

bool LumoOnAirCard::queryInfo(quint32 uid) {
    return lumo::guarded("LumoOnAirCard::queryInfo", false, [&] {
        ILumoOnAirCardData* data = _cardData();
        if (!data)
            return false;
        // The photos arrive later through multiPhotoUpdated, so they reach pages only once
        // connectPhotoSignal has run.
        data->queryPhotos(uid, 0);
        return true;
    });
}

void LumoOnAirCard::connectPhotoSignal() {
    lumo::guarded("LumoOnAirCard::connectPhotoSignal", [&] {
        if (ILumoOnAirCardData* data = _cardData())
            data->connectSignal(SIGNAL(multiPhotoUpdated(UID_T, const QStringList&)), this,
                                SLOT(on_multiPhotoUpdated(UID_T, const QStringList&)),
                                Qt::UniqueConnection);
    });
}

void LumoOnAirCard::on_multiPhotoUpdated(UID_T uid, const QStringList& urls) {
    lumo::guarded("LumoOnAirCard::on_multiPhotoUpdated", [&] {
        // A uid of 4294967296 would become 0 as a quint32, so anything above 4294967295 is logged
        // and dropped rather than sent to pages under a wrong uid.
        if (uid > std::numeric_limits<quint32>::max()) {
            LUMO_LOG("OnAirCard", 1) << "photos of a uid beyond 32 bits dropped, uid = " << uid;
            return;
        }
        emit photoUpdated(quint32(uid), urls);
    });
}
