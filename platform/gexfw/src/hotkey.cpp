/*
 * Emulates the hotkey manager inside the process: no keyboard is watched, registrations are kept
 * in a list, and tests press combinations through pressHotkey. A registration is identified by the
 * receiver's address together with its modifier and key. Every add and every remove is recorded,
 * whether accepted or not. setHotkeysAccepted can make later adds fail, and resetHotkeys clears
 * the registrations and turns acceptance back on.
 */
#include "gexfw/hotkey.h"

#include <QMetaObject>
#include <algorithm>
#include <QMutex>
#include <QMutexLocker>
#include <vector>

#include "gexfw/testing.h"
#include "platform/recorder.h"
#include "state.h"

namespace {

struct Registration {
    QPointer<QObject> receiver;
    // A plain address, so registeredHotkeys can still list the registration after its receiver is
    // destroyed.
    const QObject* identity;  // the receiver as it was registered, alive or not
    QString slot;
    quint32 modifier;
    quint32 virtualKey;
};

struct HotkeyState {
    QMutex mutex;
    std::vector<Registration> registrations;
    bool accepting = true;
    platform::Recorder<gexfw::testing::HotkeyCall, QList<gexfw::testing::HotkeyCall>> calls;
};

HotkeyState& state() {
    static HotkeyState* s = new HotkeyState;
    return *s;
}

// The slot is not compared, so one receiver with one combination is one record whatever slot it
// names.
bool sameRecord(const Registration& r, const HotkeyInfo& info) {
    return r.identity == info.receiver.data() && r.modifier == info.modifier &&
           r.virtualKey == info.virtualKey;
}

}  // namespace

// Partly emulated: no keyboard is watched; tests press keys through pressHotkey.
// A record is the receiver with its combination: adding one again keeps one record.
bool KZHotkeyManager::addHotkey(const HotkeyInfo& info) {
    HotkeyState& s = state();
    bool accepted = false;
    {
        QMutexLocker lock(&s.mutex);
        // A null or destroyed receiver is refused, and so is every add while acceptance is off.
        accepted = s.accepting && info.receiver;
        if (accepted) {
            bool known = false;
            for (const Registration& r : s.registrations)
                known = known || sameRecord(r, info);
            // A repeat add still returns true but keeps the first registration's slot.
            if (!known) {
                s.registrations.push_back({info.receiver, info.receiver.data(), info.slot,
                                           info.modifier, info.virtualKey});
            }
        }
    }
    // Recorded outside the lock, even when the add was refused.
    s.calls.record(
        {QStringLiteral("add"), info.receiver.data(), info.slot, info.modifier, info.virtualKey});
    return accepted;
}

// Removing a record that is not held does nothing.
void KZHotkeyManager::removeHotkey(const HotkeyInfo& info) {
    HotkeyState& s = state();
    {
        QMutexLocker lock(&s.mutex);
        auto& list = s.registrations;
        // Removes every record with this receiver address and combination.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Registration& r) { return sameRecord(r, info); }),
                   list.end());
    }
    s.calls.record({QStringLiteral("remove"), info.receiver.data(), info.slot, info.modifier,
                    info.virtualKey});
}

namespace gexfw::testing {

QList<HotkeyCall> hotkeyCalls() {
    return state().calls.calls();
}

QList<RegisteredHotkey> registeredHotkeys() {
    HotkeyState& s = state();
    QMutexLocker lock(&s.mutex);
    QList<RegisteredHotkey> out;
    for (const Registration& r : s.registrations)
        out.append({r.identity, r.slot, r.modifier, r.virtualKey});
    return out;
}

void setHotkeysAccepted(bool accepted) {
    HotkeyState& s = state();
    QMutexLocker lock(&s.mutex);
    s.accepting = accepted;
}

int pressHotkey(quint32 modifier, quint32 virtualKey) {
    std::vector<detail::SlotCall> pressed;
    {
        HotkeyState& s = state();
        QMutexLocker lock(&s.mutex);
        for (const Registration& r : s.registrations) {
            // All registrations of the combination are collected under the lock, and their slots
            // are called after it is released, so a slot may add or remove hotkeys.
            if (r.modifier == modifier && r.virtualKey == virtualKey)
                pressed.push_back({r.receiver, r.slot});
        }
    }
    return detail::callSlots(pressed);
}

}  // namespace gexfw::testing

namespace gexfw::detail {

void resetHotkeys() {
    HotkeyState& s = state();
    {
        QMutexLocker lock(&s.mutex);
        s.registrations.clear();
        s.accepting = true;
    }
    s.calls.reset();
}

}  // namespace gexfw::detail
