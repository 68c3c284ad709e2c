// The client's account tickets and ticket routing: login tickets asked for on behalf of
// a requester ("com.lumo.commoncomponentlevelservice"), ticket actions of the client's
// add-ons and simulated tickets ("com.lumo.commonservice"), and the custom data providers
// of the plug-in service ("com.lumo.pluginservice").
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <string>

#include "kzbase/sigslot.h"
#include "kzbase/unk.h"

// Every component asks for tickets through one interface and receives all answers on one
// signal; the requester value (pointer-sized: an address or a 32-bit cookie) tells them
// apart.
class ILumoZABTicket : public IUnk {
public:
    virtual void requestTicket(uintptr_t requester) = 0;  // slot 4
    // slot 5: a ticket arrived for the requester.
    virtual sigslot::signal2<uintptr_t, const std::wstring&>& ticketArrived() = 0;
    // slot 6: a ticket for a context (narrow text).
    virtual void requestTicketWithContext(uintptr_t requester, const char* context) = 0;

protected:
    ~ILumoZABTicket() = default;
};
KZ_INTERFACE_ID(ILumoZABTicket)

// A QObject whose class declares the signal
//     ticketAction(int scene, int actionType, const QString& data)
// emitted for every ticket action of the client's add-ons.
class ILumoTicket : public QObject, public IUnk {
public:
    // slot 4: QObject::connect of this object's `signal` to `receiver`'s `method`.
    virtual bool connectSignal(const char* signal, QObject* receiver, const char* method,
                               Qt::ConnectionType type) = 0;

protected:
    ~ILumoTicket() override = default;
};
KZ_INTERFACE_ID(ILumoTicket)

// Tickets made up by a caller and routed by the client as if they had arrived.
class ILumoTicketSimulator : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    virtual void handleTicket(const QString& alias, const QString& data) = 0;  // slot 5
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    virtual void addRoutedTicket(const QString& alias) = 0;  // slot 8

protected:
    ~ILumoTicketSimulator() = default;
};
KZ_INTERFACE_ID(ILumoTicketSimulator)

class ILumoCustomDataProviderNotify : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    virtual void registerProvider(const char* service) = 0;  // slot 7
    KZ_UNUSED_SLOT(8)
    virtual bool isProviderReady(const char* service) = 0;  // slot 9

protected:
    ~ILumoCustomDataProviderNotify() = default;
};
KZ_INTERFACE_ID(ILumoCustomDataProviderNotify)
