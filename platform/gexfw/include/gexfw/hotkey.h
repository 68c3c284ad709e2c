// The UI framework's global hot keys: a registered key combination calls its receiver's
// slot by name, without arguments, on the GUI thread, whenever it is pressed.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>

struct HotkeyInfo {
    QPointer<QObject> receiver;
    QString slot;  // the bare name of the receiver's slot
    quint32 modifier = 0;
    quint32 virtualKey = 0;
};

class KZHotkeyManager {
public:
    // True when the combination is now registered for the receiver.
    static bool addHotkey(const HotkeyInfo& info);
    // Withdraws the receiver's registration of the combination; nothing when it holds none.
    static void removeHotkey(const HotkeyInfo& info);
};
