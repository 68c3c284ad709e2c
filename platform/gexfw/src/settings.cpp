/*
 * Keeps KZSettings values in one shared in-memory map, keyed by setting group and then by tag,
 * alongside change registrations and a record of every write for tests. setTagValue stores the
 * value, records the write and, when asked to notify, fires the registrations whose tag equals the
 * object's setting group. Slots are gathered under the mutex and called after it is released, so a
 * slot may read settings or register again. resetSettings clears the values, the registrations and
 * the write record.
 */
#include "gexfw/settings.h"

#include <QMap>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <vector>

#include "gexfw/testing.h"
#include "platform/recorder.h"
#include "state.h"

namespace {

struct Registration {
    QString tag;
    // Guarded pointer that becomes null when the receiver dies, so fireTagChanged skips that
    // registration.
    QPointer<QObject> receiver;
    const QObject* identity;  // the receiver as it was registered, alive or not
    QString slot;
};

struct SettingsState {
    QMutex mutex;
    std::vector<Registration> registrations;
    QMap<QString, QMap<QString, QString>> values;  // group -> tag -> value
    platform::Recorder<gexfw::testing::SettingWrite, QList<gexfw::testing::SettingWrite>> writes;
};

SettingsState& state() {
    // Never deleted, so calls made during static teardown still find the state.
    static SettingsState* s = new SettingsState;
    return *s;
}

}  // namespace

KZSettings::KZSettings(const QString& settingTag) : m_settingTag(settingTag) {}

void KZSettings::registerTagChangeNotify(const QString& tag, QObject* receiver,
                                         const QString& slotName) {
    SettingsState& s = state();
    QMutexLocker lock(&s.mutex);
    s.registrations.push_back({tag, receiver, receiver, slotName});
}

// Withdraws one matching registration.
void KZSettings::unregisterTagChangeNotify(const QString& tag, QObject* receiver,
                                           const QString& slotName) {
    SettingsState& s = state();
    QMutexLocker lock(&s.mutex);
    for (auto it = s.registrations.begin(); it != s.registrations.end(); ++it) {
        // Matches on identity rather than the guarded pointer, so a registration whose receiver
        // has died can still be withdrawn; a duplicate registration needs one call per copy.
        if (it->tag == tag && it->identity == receiver && it->slot == slotName) {
            s.registrations.erase(it);
            return;
        }
    }
}

QString KZSettings::tagValue(const QString& tag, const QString& defaultValue) const {
    SettingsState& s = state();
    QMutexLocker lock(&s.mutex);
    const auto group = s.values.constFind(m_settingTag);
    // A missing group and a missing tag both give the default; a stored empty string is returned
    // as it is.
    if (group == s.values.cend() || !group->contains(tag))
        return defaultValue;
    return group->value(tag);
}

void KZSettings::setTagValue(const QString& tag, const QString& value, bool notify) {
    SettingsState& s = state();
    {
        QMutexLocker lock(&s.mutex);
        // The lock is released before recording and notifying, because notified slots may call
        // back into settings.
        s.values[m_settingTag].insert(tag, value);
    }
    s.writes.record({m_settingTag, tag, value, notify});
    // Notifies by the setting group name, not by the tag written: writing tag "x" in group "g"
    // calls the slots registered for "g".
    if (notify)
        gexfw::testing::fireTagChanged(m_settingTag);
}

namespace gexfw::testing {

QList<TagRegistration> tagRegistrations() {
    SettingsState& s = state();
    QMutexLocker lock(&s.mutex);
    QList<TagRegistration> out;
    for (const Registration& r : s.registrations)
        out.append({r.tag, r.identity, r.slot});
    return out;
}

int fireTagChanged(const QString& tag) {
    std::vector<detail::SlotCall> told;
    {
        SettingsState& s = state();
        QMutexLocker lock(&s.mutex);
        for (const Registration& r : s.registrations) {
            if (r.tag == tag)
                told.push_back({r.receiver, r.slot});
        }
    }
    // Returns how many slots were actually invoked; dead receivers and slots that fail to invoke
    // are not counted.
    return detail::callSlots(told);
}

void setSettingValue(const QString& settingTag, const QString& tag, const QString& value) {
    SettingsState& s = state();
    QMutexLocker lock(&s.mutex);
    // Sets a value without recording a write and without notifying anyone.
    s.values[settingTag].insert(tag, value);
}

QList<SettingWrite> settingWrites() {
    return state().writes.calls();
}

}  // namespace gexfw::testing

namespace gexfw::detail {

void resetSettings() {
    SettingsState& s = state();
    {
        QMutexLocker lock(&s.mutex);
        s.registrations.clear();
        s.values.clear();
    }
    s.writes.reset();
}

}  // namespace gexfw::detail
