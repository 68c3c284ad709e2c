// The add-on box with its buttons, and the on-air card's photo source.
#include "client/testing.h"
#include "recordedconnect.h"

namespace client::testing {

void AddonBoxItem::setIconPath(const QString& path) {
    calls.record(QStringLiteral("icon(%1)").arg(path));
}

void AddonBoxItem::setText(const QString& text) {
    calls.record(QStringLiteral("text(%1)").arg(text));
}

void AddonBoxItem::setTipText(const QString& text) {
    calls.record(QStringLiteral("tip(%1)").arg(text));
}

void AddonBoxItem::setItemName(const QString& name) {
    calls.record(QStringLiteral("name(%1)").arg(name));
}

void AddonBoxItem::setSortOrder(int order) {
    calls.record(QStringLiteral("order(%1)").arg(order));
}

// The call is recorded with its component id and group even when makesItems is false and null is
// returned. Made items are owned by items, so the returned pointer stays valid as long as that
// vector keeps them.
ILumoAddonBoxItem* AddonBoxEx::newItem(int componentId, int group) {
    calls.record(QStringLiteral("newItem(%1,%2)").arg(componentId).arg(group));
    if (!makesItems)
        return nullptr;
    items.push_back(std::make_unique<AddonBoxItem>());
    return items.back().get();
}

bool OnAirCardData::connectSignal(const char* signal, QObject* receiver, const char* method,
                                  Qt::ConnectionType type) {
    return recordedConnect(this, calls, signal, receiver, method, type);
}

void OnAirCardData::queryPhotos(UID_T uid, int kind) {
    calls.record(QStringLiteral("query(%1,%2)").arg(uid).arg(kind));
}

// The card gets its data object before it is registered. The plain box and the card share
// "com.lumo.channelservice", one per interface, while the extended box goes under
// "com.lumo.channelserviceex". The returned struct holds the same objects that were registered.
AddonServices installAddonServices() {
    AddonServices s;
    s.boxEx = make<AddonBoxEx>();
    s.box = make<AddonBox>();
    s.card = make<OnAirCard>();
    s.card->data = make<OnAirCardData>();
    setServiceInterface<ILumoAddonBoxEx>("com.lumo.channelserviceex", s.boxEx);
    setServiceInterface<ILumoAddonBox>("com.lumo.channelservice", s.box);
    setServiceInterface<ILumoOnAirCard>("com.lumo.channelservice", s.card);
    return s;
}

}  // namespace client::testing
