// The records of the client's chat: a message with its properties and parts, the result
// of a send, and the bag of named texts that carries a sender's or a private chat's
// facts.
#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <string>
#include <vector>

#include "kzbase/unk.h"

// A bag of values keyed by name, every value a wide text.
class IPropBag : public IUnk {
public:
    // slot 4: every name of the bag, in the bag's order.
    virtual std::vector<std::wstring> names() = 0;
    // slot 5: whether the bag holds a value for the name.
    virtual bool has(const std::wstring& name) = 0;
    // slot 6: the value for the name; empty when it holds none.
    virtual std::wstring value(const std::wstring& name) = 0;

protected:
    ~IPropBag() = default;
};
KZ_INTERFACE_ID(IPropBag)

// The counted pointer on a bag as the client's records and signals carry it; in a
// QVariant it is the meta-type named "IPropBagPtr".
typedef comptr<IPropBag> IPropBagPtr;
Q_DECLARE_METATYPE(IPropBagPtr)

// One part of a message: its kind (an item type number), its text and its properties.
struct LumoMessageItem {
    int type = 0;
    QString data;
    QMap<int, QVariant> properties;
};

// One chat message: its kind, its properties by number (the sender's bag under number 3)
// and its parts in order. Passed by value; the meta-type is named "LumoMessageData".
struct LumoMessageData {
    int msgType = 0;
    QMap<int, QVariant> properties;
    QList<LumoMessageItem> items;
};
Q_DECLARE_METATYPE(LumoMessageData)

// What became of a send.
struct LumoSendResult {
    int level = 0;
    int code = 0;
    QString description;
    QVariantList args;
};
