// The stand-in client's own channel UI that plug-ins open: the emoticon manager, the
// picture downloader, the report view, the mini card and the guild card.
#include <QPoint>
#include <QStringList>

#include "client/testing.h"
#include "kzbase/testing.h"

namespace client::testing {

namespace {

QString valueText(const QVariant& value) {
    // Points are written as "(x,y)", so QPoint(3,4) gives "(3,4)". Every other type goes through
    // toString, which is empty for types with no string form.
    if (value.type() == QVariant::Point) {
        const QPoint p = value.toPoint();
        return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
    }
    return value.toString();
}

// "key=value" for each entry, by key.
QString entriesText(const QVariantMap& map) {
    QStringList parts;
    // QVariantMap iterates in key order, so the text is the same for the same entries.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts << it.key() + QLatin1Char('=') + valueText(it.value());
    return parts.join(QLatin1Char(','));
}

}  // namespace

void ChannelSmile::showEmotionFrame(int reserved, const QString& json) {
    calls.record(QStringLiteral("showEmotionFrame(%1,%2)").arg(reserved).arg(json));
}

void ChannelSmile::showRecentUsedEmotionFrame(int reserved, const QVariantMap& infos) {
    calls.record(
        QStringLiteral("showRecentUsedEmotionFrame(%1,%2)").arg(reserved).arg(entriesText(infos)));
}

void ImageDownLoad::download(const QString& taskId, const QString& kind, const QString& url,
                             const QString& file, int reserved) {
    // reserved is turned into a string so that all five values go through the multi-string arg in
    // one step.
    calls.record(QStringLiteral("download(%1,%2,%3,%4,%5)")
                     .arg(taskId, kind, url, file, QString::number(reserved)));
}

void VideoRegulatory::showReportView(uint32_t appId, int reserved1, int reserved2,
                                     const QList<quint64>& uids) {
    // The uids are joined with commas, so 1 and 2 are recorded as "[1,2]".
    QStringList list;
    for (quint64 uid : uids)
        list << QString::number(uid);
    calls.record(QStringLiteral("showReportView(%1,%2,%3,[%4])")
                     .arg(appId)
                     .arg(reserved1)
                     .arg(reserved2)
                     .arg(list.join(QLatin1Char(','))));
}

// The record and the bag live only for the call: what the card needs is copied here.
void MiniCard::show(const QVariantMap& params, int reserved) {
    Shown s;
    s.params = params;
    s.reserved = reserved;
    // ItemData carries a raw pointer inside the QVariant. A missing entry gives null, so hasItem
    // stays false and item stays default.
    if (auto* item = static_cast<MiniCardItemData*>(params.value("ItemData").value<void*>())) {
        s.hasItem = true;
        s.item = *item;
    }
    // InfoPropbag carries the bag's address as an integer. A missing entry reads 0 and becomes a
    // null pointer. Both that and a writer that is not a SettingsBag fail the dynamic_cast, so
    // hasBag stays false.
    const quint64 bagAddress = params.value("InfoPropbag").toULongLong();
    auto* writer = reinterpret_cast<IPropBagWriter*>(static_cast<quintptr>(bagAddress));
    if (auto* bag = dynamic_cast<SettingsBag*>(writer)) {
        s.hasBag = true;
        s.bag = bag->entries;
    }
    shown.push_back(std::move(s));
}

void GuildInfoCard::show(uint32_t sid, const QRect& rect, GexFrameWindow* anchor, int reserved) {
    // The rect is recorded as x, y, width and height. The anchor pointer is kept separately in
    // call order.
    calls.record(QStringLiteral("show(%1,%2,%3,%4,%5,%6)")
                     .arg(sid)
                     .arg(rect.x())
                     .arg(rect.y())
                     .arg(rect.width())
                     .arg(rect.height())
                     .arg(reserved));
    anchors.append(anchor);
}

NativeUiServices installNativeUiServices() {
    NativeUiServices s;
    s.smile = make<ChannelSmile>();
    s.downloader = make<ImageDownLoad>();
    s.regulatory = make<VideoRegulatory>();
    s.miniCard = make<MiniCard>();
    s.guildCard = make<GuildInfoCard>();
    setServiceInterface<ILumoChannelSmile>("com.lumo.channelservice", s.smile);
    setServiceInterface<ILumoVideoRegulatory>("com.lumo.channelservice", s.regulatory);
    setServiceInterface<ILumoImageDownLoad>("com.lumo.commoncomponentlevelservice", s.downloader);
    setServiceInterface<ILumoMiniCard>("com.lumo.commonservice", s.miniCard);
    setServiceInterface<ILumoGuildInfoCard>("com.lumo.pluginservice", s.guildCard);
    // Each request creates a fresh SettingsBag and takes one reference for the caller. The bag is
    // returned as IUnk through its IPropBagWriter base.
    kzbase::testing::setComponentFactory("com.lumo.uidpropbag", [] {
        auto* bag = new SettingsBag;
        bag->AddRef();
        return static_cast<IUnk*>(static_cast<IPropBagWriter*>(bag));
    });
    return s;
}

}  // namespace client::testing
