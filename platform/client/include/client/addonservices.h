// The buttons of the channel window's add-on box (its window is ILumoAddonBox of the
// channel service), and the on-air card's photo source.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "client/uid.h"
#include "kzbase/unk.h"

class QWidget;

// A button of the add-on box (the box keeps it). Its operations follow the QObject's own
// in its table, counted as the client's compiler lays it out (QObject's 0 to 10). Its
// class declares the signals
//     clicked()  rightclicked()
// on the GUI thread.
class ILumoAddonBoxItem : public QObject {
public:
    KZ_UNUSED_SLOT(11)
    KZ_UNUSED_SLOT(12)
    virtual void setIconPath(const QString& path) = 0;  // slot 13
    virtual void setText(const QString& text) = 0;      // slot 14
    virtual void setTipText(const QString& text) = 0;   // slot 15
    KZ_UNUSED_SLOT(16)
    KZ_UNUSED_SLOT(17)
    KZ_UNUSED_SLOT(18)
    KZ_UNUSED_SLOT(19)
    virtual void setItemName(const QString& name) = 0;  // slot 20
    KZ_UNUSED_SLOT(21)
    KZ_UNUSED_SLOT(22)
    KZ_UNUSED_SLOT(23)
    KZ_UNUSED_SLOT(24)
    KZ_UNUSED_SLOT(25)
    KZ_UNUSED_SLOT(26)
    virtual void setSortOrder(int order) = 0;  // slot 27: lower first

protected:
    ~ILumoAddonBoxItem() override = default;
};

// The add-on box of "com.lumo.channelserviceex": makes its buttons.
class ILumoAddonBoxEx : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    // slot 8: a new button of the component `componentId` in the box's group `group`;
    // null when the box makes none.
    virtual ILumoAddonBoxItem* newItem(int componentId, int group) = 0;

protected:
    ~ILumoAddonBoxEx() = default;
};
KZ_INTERFACE_ID(ILumoAddonBoxEx)

// The photos of on-air cards. Its class declares the signal
//     multiPhotoUpdated(UID_T, const QStringList&)
// with a user's photo addresses, on the GUI thread.
class ILumoOnAirCardData : public QObject, public IUnk {
public:
    // slot 4: QObject::connect of the object's `signal` to `receiver`'s `method` (both as
    // SIGNAL() and SLOT() give them); false when either is unknown.
    virtual bool connectSignal(const char* signal, QObject* receiver, const char* method,
                               Qt::ConnectionType type) = 0;
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    // slot 7: asks for the photos of the user (`kind` 0: the album); they come on the signal.
    virtual void queryPhotos(UID_T uid, int kind) = 0;

protected:
    ~ILumoOnAirCardData() override = default;
};
KZ_INTERFACE_ID(ILumoOnAirCardData)

// The on-air card of "com.lumo.channelservice".
class ILumoOnAirCard : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    KZ_UNUSED_SLOT(8)
    KZ_UNUSED_SLOT(9)
    KZ_UNUSED_SLOT(10)
    KZ_UNUSED_SLOT(11)
    KZ_UNUSED_SLOT(12)
    KZ_UNUSED_SLOT(13)
    KZ_UNUSED_SLOT(14)
    KZ_UNUSED_SLOT(15)
    KZ_UNUSED_SLOT(16)
    // slot 17: the card's photo source, kept by the card; null while it has none.
    virtual ILumoOnAirCardData* cardData() = 0;
    // Opens the card's album frame with `parent` as its parent window (none when null)
    // (slot not known).
    virtual void showAlbumFrame(QWidget* parent) = 0;

protected:
    ~ILumoOnAirCard() = default;
};
KZ_INTERFACE_ID(ILumoOnAirCard)
