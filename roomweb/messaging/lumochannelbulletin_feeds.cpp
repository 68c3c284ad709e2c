// "ChannelBulletin": the panel's web feeds. Each is a GET past the client's cache,
// answered on a slot of its own with the response as sender. Only the newest live request
// is answered; the refresh timer runs only after a good live reply.
#include <QTimer>

#include "client/channelservice.h"
#include "gexfw/http.h"
#include "roomweb/core/boundary.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"
#include "roomweb/messaging/lumochannelbulletin.h"

namespace {

QString origin(const char* host) {
    return QStringLiteral("https://") + QString::fromLatin1(host);
}

// The live service's code of the channel's type ("btType").
int liveTypeCode(uint8_t channelType) {
    switch (channelType) {
        case 0:
            return 0;
        case 1:
            return 1;
        case 3:
            return 2;
        default:
            return 3;
    }
}

}  // namespace

// ---- Requests ----

void LumoChannelBulletin::_requestAdvertisements() {
    KZHttpManager::getNocachedResponse(
        origin(ROOMWEB_BULLETIN_AD_HOST) + QStringLiteral("/ad/bulletinForRotate?v=8x"),
        QStringLiteral("advertisement"), this, SLOT(on_httpGetAdvertisementInfoDone(bool)));
}

void LumoChannelBulletin::_requestAirCardBackground() {
    KZHttpManager::getNocachedResponse(origin(ROOMWEB_BULLETIN_DECORATION_HOST) +
                                           QStringLiteral("/info.php?sids=%1").arg(currentSid()),
                                       QStringLiteral("unknown"), this,
                                       SLOT(on_httpGetAirCardBkgInfoDone(bool)));
}

void LumoChannelBulletin::requestLiveShowInfo() {
    lumo::guarded("LumoChannelBulletin::requestLiveShowInfo", [&] {
        comptr<ILumoChannelInfomation> info = _channelInfo();
        comptr<IPropBagWrapper> bag = info ? info->getSubChannelInfo(info->getSid()) : nullptr;
        if (!bag)
            return;
        const int type = liveTypeCode(PropBagReader(bag.get()).getByte(nameid::btType));
        // The older request's reply, should it come, reaches nobody.
        if (m_liveRequest)
            m_liveRequest->disconnect(this);
        m_liveRequest = KZHttpManager::getNocachedResponse(
            origin(ROOMWEB_BULLETIN_LIVE_HOST) +
                QStringLiteral("/live/getRecoLives?type=%1").arg(type),
            QStringLiteral("live_entry_request"), this, SLOT(on_httpGetLiveShowInfoDone(bool)));
    });
}

void LumoChannelBulletin::onRefreshTimeout() {
    requestLiveShowInfo();
}

// ---- Replies ----

void LumoChannelBulletin::on_httpGetAdvertisementInfoDone(bool bSuccessful) {
    lumo::guarded("LumoChannelBulletin::on_httpGetAdvertisementInfoDone", [&] {
        if (!bSuccessful) {
            emit downloadError(-1);
            return;
        }
        auto* response = qobject_cast<KZHttpResponse*>(sender());
        if (!response) {
            emit downloadError(-2);
            return;
        }
        if (const int code =
                lumo::bulletin::readAdvertisements(response->readAll(), m_advertisements)) {
            emit downloadError(code);
            return;
        }
        emit setBulletinAdvInfo(lumo::bulletin::advertisementsForPage(m_advertisements));
    });
}

void LumoChannelBulletin::on_httpGetAirCardBkgInfoDone(bool bSuccessful) {
    lumo::guarded("LumoChannelBulletin::on_httpGetAirCardBkgInfoDone", [&] {
        auto* response = qobject_cast<KZHttpResponse*>(sender());
        lumo::bulletin::CardBackground background;
        if (bSuccessful && response &&
            lumo::bulletin::readCardBackground(response->readAll(), background))
            emit airCardBkgChanged(background.imageUrl, background.clickUrl, background.tip);
    });
}

// A reply that fails on the way leaves the timer running; one that arrives stops it until
// it proves good.
void LumoChannelBulletin::on_httpGetLiveShowInfoDone(bool bSuccessful) {
    lumo::guarded("LumoChannelBulletin::on_httpGetLiveShowInfoDone", [&] {
        if (!bSuccessful)
            return;
        m_refreshTimer->stop();
        auto* response = qobject_cast<KZHttpResponse*>(sender());
        if (!response)
            return;
        const lumo::bulletin::LiveReply reply = lumo::bulletin::readLiveShows(response->readAll());
        if (reply.outcome != lumo::bulletin::LiveReply::Refresh)
            return;
        m_refreshTimer->start(int(reply.periodMs));
        if (!reply.hasData)
            return;
        m_liveShows = reply.items;
        emit setBulletinLiveShowInfo(lumo::bulletin::liveShowsForPage(m_liveShows));
    });
}
