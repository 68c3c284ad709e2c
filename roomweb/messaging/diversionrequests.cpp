/*
 * Packs each diversion setting into its marshalling frame, wraps it in an envelope and sends it
 * over a service connection of this object's own. setUpLink makes the connection once and hooks
 * its ready and data signals; on ready a handle is opened and the envelopes queued in m_waiting go
 * out oldest first. Each request method checks its input, fills a frame and hands it to
 * _sendServiceFrame, which packs and wraps it and passes the envelope to _send. _send either sends
 * at once or queues while there is no handle yet. Replies on the link are checked for their handle
 * and size, then dropped.
 */
#include "roomweb/messaging/diversionrequests.h"

#include <QObject>
#include <QTime>
#include <optional>

#include "gexfw/messagebox.h"
#include "roomweb/core/brixpack.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/sigslothelpers.h"
#include "roomweb/messaging/marshal/marshalframe.h"

namespace {

// The envelope header is the 4-byte total length, the 4-byte URI and this 2-byte code, pushed in
// that order by _sendServiceFrame, which makes the 10 bytes of kEnvelopeHeader.
constexpr uint16_t kRequestCode = 200;
constexpr size_t kEnvelopeHeader = 10;
// The least gap between the start and the end of a window, in seconds.
constexpr int64_t kMinWindow = 15 * 60;

// Seconds since midnight of an "hh:mm" text; none when it is no such time.
std::optional<int64_t> secondsOf(const QString& text) {
    const QTime time = QTime::fromString(text, QStringLiteral("hh:mm"));
    if (!time.isValid())
        return std::nullopt;
    // For example "01:30" gives 3600 + 1800 = 5400 seconds.
    return int64_t(time.hour()) * 3600 + int64_t(time.minute()) * 60;
}

// A window's frame (add or delete) of the channel and sub-channel.
template <typename Frame>
Frame windowFrame(quint32 topSid, quint32 nSubSid, int64_t start, int64_t end) {
    // Both frame types share these four field names, which is all this template needs of them.
    Frame frame;
    frame.topSid = topSid;
    frame.nSubSid = nSubSid;
    frame.startTime = start;
    frame.endTime = end;
    return frame;
}

void tellUser(const char* text) {
    // Callers mark their texts with QT_TR_NOOP, so the translation happens here, at run time.
    GexMessageBox::information2(nullptr, QObject::tr("Notice"), QObject::tr(text),
                                GexMessageBox::Ok);
}

}  // namespace

void DiversionRequests::setUpLink() {
    // A second call returns here, so the signals are never connected twice.
    if (m_serviceConnection)
        return;
    comptr<ILumoServiceConnectionEx> connection;
    if (!coCreateInstance(lumo::service::kServiceConnection, nullptr, connection))
        return;
    m_serviceConnection = connection;
    m_serviceConnection->setId(kAppId);
    sigslotConnect(m_serviceConnection->readySignal(), this, &DiversionRequests::_onServiceReady);
    sigslotConnect(m_serviceConnection->dataSignal(), this, &DiversionRequests::_onServiceData);
    // A connection that is already ready may never signal again, so its handle is opened here at
    // once.
    if (m_serviceConnection->isReady())
        _onServiceReady();
}

void DiversionRequests::_onServiceReady() {
    if (!m_serviceConnection)
        return;
    m_serviceHandle = m_serviceConnection->open(1);
    // A handle of 0 means the open failed; the queue is then kept for a later ready notice.
    if (m_serviceHandle == 0)
        return;
    std::deque<std::string> waiting;
    // Swapping empties m_waiting before sending, so the queue is flushed exactly once, oldest
    // envelope first.
    waiting.swap(m_waiting);
    for (const std::string& envelope : waiting)
        m_serviceConnection->send(m_serviceHandle, envelope);
}

// Answers are not acted on: an envelope on the link is read no further than its header,
// and anything shorter than a header is dropped.
void DiversionRequests::_onServiceData(uint32_t handle, const std::string& bytes) {
    if (handle != m_serviceHandle || bytes.size() < kEnvelopeHeader)
        return;
}

void DiversionRequests::requestSetDiversionWay(bool bAuto, bool bFixIntervalJump, quint32 topSid) {
    SetDiversionWayFrame frame;
    frame.topSid = topSid;
    // A fixed-interval jump is sent as way 0 and any other way as 1; bAuto goes as 0 or 1.
    frame.way = bFixIntervalJump ? 0 : 1;
    frame.bAuto = bAuto ? 1 : 0;
    _sendServiceFrame(SetDiversionWayFrame::kUri, frame);
}

void DiversionRequests::requestModifyAutoDiversionTime(quint32 topSid, quint32 second) {
    ModifyAutoDiversionTimeFrame frame;
    frame.topSid = topSid;
    frame.second = second;
    _sendServiceFrame(ModifyAutoDiversionTimeFrame::kUri, frame);
}

void DiversionRequests::requestAddFixTimeJumpedChannel(quint32 topSid, quint32 nSubSid,
                                                       const QString& strStart,
                                                       const QString& strEnd, quint32 memValue) {
    // Both times are parsed before either is checked, so a bad start is reported even when the end
    // is bad too.
    const std::optional<int64_t> start = secondsOf(strStart);
    const std::optional<int64_t> end = secondsOf(strEnd);
    if (!start) {
        tellUser(QT_TR_NOOP("Start Time is invalid!"));
        return;
    }
    if (!end) {
        tellUser(QT_TR_NOOP("End Time is invalid!"));
        return;
    }
    // No wrap past midnight: an end before the start is always refused.
    if (*end - *start < kMinWindow) {
        tellUser(QT_TR_NOOP("Time Interval need bigger than 15 minutes!"));
        return;
    }
    auto frame = windowFrame<AddFixTimeJumpedChannelFrame>(topSid, nSubSid, *start, *end);
    // Only the add frame carries memValue.
    frame.memValue = memValue;
    _sendServiceFrame(AddFixTimeJumpedChannelFrame::kUri, frame);
}

void DiversionRequests::requestDeleteFixTimeJumpedChannel(quint32 topSid, quint32 nSubSid,
                                                          const QString& strStart,
                                                          const QString& strEnd) {
    const std::optional<int64_t> start = secondsOf(strStart);
    const std::optional<int64_t> end = secondsOf(strEnd);
    // Unlike adding, deleting checks no window length and only logs a bad time, without telling
    // the user.
    if (!start || !end) {
        LUMO_LOG("LumoChannelLegacyUI", 1)
            << "requestDeleteFixTimeJumpedChannel: a time is not hh:mm, start=" << strStart
            << ", end=" << strEnd;
        return;
    }
    _sendServiceFrame(DeleteFixTimeJumpedChannelFrame::kUri,
                      windowFrame<DeleteFixTimeJumpedChannelFrame>(topSid, nSubSid, *start, *end));
}

void DiversionRequests::_sendServiceFrame(uint32_t uri, const MarshalFrame& body) {
    MarshalPacker packer(0, 0xFFFF, false);
    // A non-zero result means the frame did not pack; it is logged and nothing is queued.
    if (const MarshalResult code = body.pack(packer)) {
        LUMO_LOG("LumoChannelLegacyUI", 1)
            << "_sendServiceFrame: the frame does not pack, uri=" << uri << ", code=" << code;
        return;
    }
    brix::PackBuffer buffer;
    brix::Pack envelope(buffer);
    // The length goes in as 0 first and is overwritten once the envelope is whole; with a 6-byte
    // body it becomes 10 + 6 = 16.
    envelope.push_uint32(0).push_uint32(uri).push_uint16(kRequestCode);
    envelope.push(packer.data(), packer.length());
    envelope.replace_uint32(0, uint32_t(envelope.size()));
    _send(std::string(envelope.data(), envelope.size()));
}

void DiversionRequests::_send(const std::string& envelope) {
    // Without a connection the envelope is dropped.
    if (!m_serviceConnection)
        return;
    if (m_serviceHandle != 0) {
        m_serviceConnection->send(m_serviceHandle, envelope);
        return;
    }
    // At 16 queued envelopes the oldest is dropped, so only the newest 16 wait.
    if (m_waiting.size() == kMaxWaiting)
        m_waiting.pop_front();
    m_waiting.push_back(envelope);
}
