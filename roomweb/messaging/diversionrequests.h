// The channel's diversion settings, sent from the legacy UI object ("LegacyUI") to the
// back end over a service connection of its own: automatic diversion on or off, its
// interval, and fixed time windows during which users are moved to a sub-channel.
//
// Each request packs one marshalling frame, wraps it in the client packet envelope
// (total length, URI, result code 200, body; little-endian) and sends it without waiting
// for an answer. Requests made before the link has a handle wait for it (the newest 16).
// GUI thread only; the client delivers its notices there.
#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <string>

#include "client/serviceconnection.h"
#include "kzbase/commgr.h"
#include "kzbase/sigslot.h"

class MarshalFrame;

class DiversionRequests : public sigslot::has_slots {
public:
    static constexpr uint32_t kAppId = 10310;
    // Requests kept while the link has no handle; the oldest goes first.
    static constexpr size_t kMaxWaiting = 16;

    DiversionRequests() = default;
    DiversionRequests(const DiversionRequests&) = delete;
    DiversionRequests& operator=(const DiversionRequests&) = delete;

    // Makes the link once (a later call keeps it); without the client's component every
    // request is dropped.
    void setUpLink();

    void requestSetDiversionWay(bool bAuto, bool bFixIntervalJump, quint32 topSid);
    void requestModifyAutoDiversionTime(quint32 topSid, quint32 second);
    // Sends nothing, and tells the user, unless both are "hh:mm" times and the end lies
    // at least 15 minutes after the start on the same day.
    void requestAddFixTimeJumpedChannel(quint32 topSid, quint32 nSubSid, const QString& strStart,
                                        const QString& strEnd, quint32 memValue);
    // Sends nothing (and logs) unless both are "hh:mm" times.
    void requestDeleteFixTimeJumpedChannel(quint32 topSid, quint32 nSubSid, const QString& strStart,
                                           const QString& strEnd);

    // The client's notices.
    void _onServiceReady();
    void _onServiceData(uint32_t handle, const std::string& bytes);

private:
    void _sendServiceFrame(uint32_t uri, const MarshalFrame& body);
    void _send(const std::string& envelope);

    comptr<ILumoServiceConnectionEx> m_serviceConnection;
    uint32_t m_serviceHandle = 0;
    std::deque<std::string> m_waiting;
};
