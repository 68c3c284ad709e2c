// The UI framework's user settings: values in groups named by setting tags
// ("config/audio", ...), and notices to registered receivers when a group changes.
#pragma once

#include <QObject>
#include <QString>

class KZSettings {
public:
    explicit KZSettings(const QString& settingTag);

    // From then on, a change of the tag's group calls the receiver's slot of that bare
    // name, without arguments, on the GUI thread.
    static void registerTagChangeNotify(const QString& tag, QObject* receiver,
                                        const QString& slotName);
    static void unregisterTagChangeNotify(const QString& tag, QObject* receiver,
                                          const QString& slotName);

    QString tagValue(const QString& tag, const QString& defaultValue) const;
    // `notify` also tells the group's receivers.
    void setTagValue(const QString& tag, const QString& value, bool notify);

private:
    QString m_settingTag;
};
