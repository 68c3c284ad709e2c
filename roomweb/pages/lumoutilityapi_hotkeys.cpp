// Global hot keys of pages: one FHotkey receiver per registered combination, called by
// the client's hot-key manager by slot name. GUI thread only.
#include <QVariant>

#include "gexfw/hotkey.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/pages/lumoutilityapi.h"
#include "roomweb/pages/lumoutilityapi_p.h"

using namespace utility_detail;

namespace {

const QString kHotkeySlot = QStringLiteral("on_hotkeyActivated");

// Shifted in 64 bits: the modifier fills the high half.
quint64 hotkeyKey(quint32 modifier, quint32 virtualKey) {
    return (quint64(modifier) << 32) | virtualKey;
}

}  // namespace

FHotkey::FHotkey(quint32 modifier, quint32 virtualKey, QObject* parent) : QObject(parent) {
    setProperty("f_m", QVariant::fromValue<quint32>(modifier));
    setProperty("f_vk", QVariant::fromValue<quint32>(virtualKey));
}

// Withdraws its own record, whichever way it goes: replaced, removed, refused or with
// the Utility object.
FHotkey::~FHotkey() {
    const quint32 m = property("f_m").toUInt();
    const quint32 vk = property("f_vk").toUInt();
    LUMO_LOG(kTag, 1) << "m: " << m << ", vk: " << vk;
    KZHotkeyManager::removeHotkey(HotkeyInfo{this, kHotkeySlot, m, vk});
}

void FHotkey::on_hotkeyActivated() {
    lumo::guarded("FHotkey::on_hotkeyActivated", [&] {
        const quint32 m = property("f_m").toUInt();
        const quint32 vk = property("f_vk").toUInt();
        if (QObject* utility = parent()) {
            QMetaObject::invokeMethod(utility, "hotkeyActivated", Qt::AutoConnection,
                                      Q_ARG(quint32, m), Q_ARG(quint32, vk));
        }
    });
}

// A combination registered again replaces the earlier receiver, whose record is
// withdrawn after the new one was added.
bool LumoUtilityApi::registerHotkey(quint32 modifierKey, quint32 virtualKey) {
    QSharedPointer<QObject> hotkey(new FHotkey(modifierKey, virtualKey, this));
    const bool result =
        KZHotkeyManager::addHotkey(HotkeyInfo{hotkey.data(), kHotkeySlot, modifierKey, virtualKey});
    if (result)
        m_hotkeys.insert(hotkeyKey(modifierKey, virtualKey), hotkey);
    LUMO_LOG(kTag, 1) << "m: " << modifierKey << ", vk: " << virtualKey
                      << ", res: " << (result ? "true" : "false");
    // A refused receiver goes with this last pointer and withdraws its record.
    return result;
}

void LumoUtilityApi::removeHotkey(quint32 modifierKey, quint32 virtualKey) {
    LUMO_LOG(kTag, 1) << "m: " << modifierKey << ", vk: " << virtualKey;
    auto it = m_hotkeys.find(hotkeyKey(modifierKey, virtualKey));
    if (it == m_hotkeys.end())
        return;
    const QSharedPointer<QObject> taken = it.value();
    m_hotkeys.erase(it);
    KZHotkeyManager::removeHotkey(HotkeyInfo{taken.data(), kHotkeySlot, modifierKey, virtualKey});
}
