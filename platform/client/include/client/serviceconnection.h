// The client's connection to its back-end services ("com.lumo.serviceconnection" and
// "com.lumo.commonserviceconnection"): byte messages to a service or a channel, service
// types subscribed, data and state reported through native signals.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "kzbase/sigslot.h"
#include "kzbase/unk.h"

class ILumoServiceConnectionEx : public IUnk {
public:
    // slot 4: bytes (held exactly in the string) over connection number `connection`.
    virtual void send(uint32_t connection, const std::string& bytes) = 0;
    virtual uint32_t open(uint32_t flag) = 0;     // slot 5: the new connection's id
    virtual void close(uint32_t connId) = 0;      // slot 6
    virtual bool isReady() = 0;                   // slot 7
    virtual sigslot::signal0& readySignal() = 0;  // slot 8: the service became ready
    KZ_UNUSED_SLOT(9)
    virtual sigslot::signal1<int>& closedSignal() = 0;  // slot 10
    // slot 11: data arrived (connection id, bytes).
    virtual sigslot::signal2<uint32_t, const std::string&>& dataSignal() = 0;
    virtual void setId(uint32_t serviceId) = 0;  // slot 12
    virtual uint32_t id() = 0;                   // slot 13
    // slot 14: the connection's state changed (connection id, state).
    virtual sigslot::signal2<uint32_t, uint32_t>& stateSignal() = 0;
    virtual bool joinGroup(uint32_t high, uint64_t low) = 0;   // slot 15
    virtual bool leaveGroup(uint32_t high, uint64_t low) = 0;  // slot 16
    virtual void setDefaultSendOption(uint32_t option) = 0;    // slot 17
    // slot 18: as send, with a send option.
    virtual void sendWithOption(uint32_t connection, const std::string& bytes, uint32_t option) = 0;
    // slot 19: bytes to a channel and sub-channel.
    virtual void send2(uint32_t sid, uint32_t subSid, const std::string& bytes) = 0;
    // slots 20 and 21: service types (un)subscribed under a 96-bit key.
    virtual void subscribe(uint32_t high, uint64_t low, const std::set<uint32_t>& types) = 0;
    virtual void unsubscribe(uint32_t high, uint64_t low, const std::set<uint32_t>& types) = 0;

protected:
    ~ILumoServiceConnectionEx() = default;
};
KZ_INTERFACE_ID(ILumoServiceConnectionEx)
