// The bulletin panel's services, and the parts of the channel's own objects that only
// the bulletin panel asks: the edit right, the bulletin text, VIP information and the
// on-air card's album.
#include <cstring>

#include "client/testing.h"
#include "recordedconnect.h"
#include "serviceinfo.h"

namespace client::testing {

// Returns null when there is no root, no channel service, or the service does not answer the info
// interface. Otherwise it returns the pointer QueryInterface gave, as the info interface's IUnk
// part.
IUnk* channelServiceInfo() {
    IKZComRoot* root = getComRoot();
    if (!root)
        return nullptr;
    comptr<IUnk> service;
    root->getService("com.lumo.channelservice", service);
    void* raw = nullptr;
    if (!service ||
        !service->QueryInterface(kz_interface_id<ILumoChannelInfomation>::text(), &raw) || !raw)
        return nullptr;
    return static_cast<ILumoChannelInfomation*>(raw);
}

bool ChannelFollow::connectSignal(const char* signal, QObject* receiver, const char* method,
                                  Qt::ConnectionType type) {
    return recordedConnect(this, calls, signal, receiver, method, type);
}

void ChannelFollow::queryFollowInfo(UID_T uid) {
    calls.record(QStringLiteral("query(%1)").arg(uid));
}

void ChannelFollow::setFollowing(UID_T uid, bool follow) {
    calls.record(QStringLiteral("setFollowing(%1,%2)").arg(uid).arg(follow ? 1 : 0));
}

// The reserved arguments are recorded too, so a test sees exactly what was passed.
void ChannelRulerChecker::selectChannel(uint32_t subSid, uint32_t reserved1, uint32_t reserved2) {
    calls.record(QStringLiteral("select(%1,%2,%3)").arg(subSid).arg(reserved1).arg(reserved2));
}

void ChannelManager::setBulletin(uint32_t subSid, const std::wstring& text) {
    calls.record(
        QStringLiteral("setBulletin(%1,%2)").arg(subSid).arg(QString::fromStdWString(text)));
}

IUnk* ChannelManager::queryMore(const char* id) {
    // Only the channel info interface is answered, and only while answersChannelInfo is set. The
    // answer comes from the registered channel service, not from this manager.
    if (!answersChannelInfo ||
        std::strcmp(id, kz_interface_id<ILumoChannelInfomation>::text()) != 0)
        return nullptr;
    return channelServiceInfo();
}

void VipMisc::queryVipInfo(uint64_t uid, int kind) {
    calls.record(QStringLiteral("vipInfo(%1,%2)").arg(uid).arg(kind));
}

void OnAirCard::showAlbumFrame(QWidget* parent) {
    // Every parent is kept, null included, but the log says only whether one was given.
    albumParents.push_back(parent);
    calls.record(QStringLiteral("album(%1)").arg(QLatin1String(parent ? "parent" : "null")));
}

BulletinServices installBulletinServices() {
    // Follow, bulletin widget and add-on handler are registered under the channel service, one per
    // interface.
    BulletinServices s;
    s.follow = make<ChannelFollow>();
    s.widget = make<BulletinWidget>();
    s.addons = make<ChannelAddonHandler>();
    const std::string channelService = "com.lumo.channelservice";
    setServiceInterface<ILumoChannelFollow>(channelService, s.follow);
    setServiceInterface<ILumoChannelBulletinWidget>(channelService, s.widget);
    setServiceInterface<IChannelAddonHandler>(channelService, s.addons);
    return s;
}

}  // namespace client::testing
