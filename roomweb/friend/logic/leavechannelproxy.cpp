/*
 * Carries out the leave-takeover handshake between the client's channel service and a page.
 * _listenSignal ties on_channelWantToLeave to the client's takeover signal, and setHandleFlag
 * passes the page's wish to the client only when it changes. A takeover stores the join
 * information and sets m_pending. It then either goes on at once through handled(), or shows the
 * channel window, emits sigChannelWantToLeave and starts the single-shot timer.
 * channelLeaveEventAck only stops the timer; handled(), reached from the page, from on_timeout or
 * from the immediate cases, clears the pending state and calls continueLeaveChannel last.
 */
#include "roomweb/friend/logic/leavechannelproxy.h"

#include <utility>

#include "client/channelservice.h"
#include "client/commonservice.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/friend/constant/friendlog.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/namedevents.h"
#include "roomweb/host/sigslothelpers.h"

namespace logic {

using mf::kFriendTag;

namespace {

// Logs the root pointer, so a missing COM root shows up in the log at every lookup.
comptr<IKZComRoot> loggedRoot() {
    comptr<IKZComRoot> root = com_service::getComRoot();
    LUMO_LOG(kFriendTag, 1) << "comRoot=" << static_cast<const void*>(root.get());
    return root;
}

comptr<ILumoChannelInfomation> loggedChannelInfo(const comptr<IKZComRoot>& root) {
    auto info = getServiceInterface<ILumoChannelInfomation>(root, lumo::service::kChannelService);
    LUMO_LOG(kFriendTag, 1) << "info=" << static_cast<const void*>(info.get());
    return info;
}

}  // namespace

// Giving the timer this object as parent puts it on the proxy's thread.
LeaveChannelProxy::LeaveChannelProxy() : m_ackTimer(this) {
    setObjectName(QStringLiteral("LeaveChannelProxy"));
    // Precise: the page has the whole wait to acknowledge, and a coarse timer may end up
    // to 5 % early.
    m_ackTimer.setTimerType(Qt::PreciseTimer);
    m_ackTimer.setSingleShot(true);
    m_ackTimer.setInterval(kAckTimeout);
    connect(&m_ackTimer, &QTimer::timeout, this, &LeaveChannelProxy::on_timeout);
}

LeaveChannelProxy::~LeaveChannelProxy() = default;

void LeaveChannelProxy::_listenSignal(bool listen) {
    comptr<IKZComRoot> root = loggedRoot();
    if (!root)
        return;
    comptr<ILumoChannelInfomation> info = loggedChannelInfo(root);
    if (!info)
        return;
    // The client may return no signal, and then nothing is connected or disconnected.
    sigslot::signal1<QMap<int, QVariant>>* signal = info->leaveChannelTakeover();
    LUMO_LOG(kFriendTag, 1) << "pSigLeaveChannelTakeover=" << static_cast<const void*>(signal);
    if (!signal)
        return;
    if (listen)
        sigslotConnect(*signal, this, &LeaveChannelProxy::on_channelWantToLeave);
    else
        sigslotDisconnect(*signal, this);
}

void LeaveChannelProxy::setHandleFlag(bool flag) {
    lumo::guarded("LeaveChannelProxy::setHandleFlag", [&] {
        LUMO_LOG(kFriendTag, 1) << "m_leaveChannelHandleFlag=" << m_leaveChannelHandleFlag
                                << ", flag=" << flag;
        if (flag == m_leaveChannelHandleFlag)
            return;
        // The flag is stored before the service lookup, so it changes here even when the channel
        // service is missing and the client is not told.
        m_leaveChannelHandleFlag = flag;
        comptr<IKZComRoot> root = loggedRoot();
        comptr<ILumoChannelInfomation> info = root ? loggedChannelInfo(root) : nullptr;
        if (!info)
            return;
        if (flag)
            info->enableLeaveTakeover(kTakeoverFlags);
        else
            info->disableLeaveTakeover();
    });
}

void LeaveChannelProxy::on_channelWantToLeave(QMap<int, QVariant> joinInfo) {
    lumo::guarded("LeaveChannelProxy::on_channelWantToLeave", [&] {
        LUMO_LOG(kFriendTag, 1) << "m_leaveChannelHandleFlag=" << m_leaveChannelHandleFlag;
        // The join information and m_pending are set before any branch, so handled() has something
        // to go on with on every path.
        m_joinInfo = std::move(joinInfo);
        m_pending = true;
        if (!m_leaveChannelHandleFlag) {
            handled();
            return;
        }
        // Key 0 holds the target sid; a nonzero one is a jump to another channel, which passes
        // through at once.
        const quint32 targetSid = m_joinInfo.value(0).toUInt();
        if (targetSid != 0) {
            LUMO_LOG(kFriendTag, 1) << "ignore jump channel: sid:" << targetSid;
            handled();
            return;
        }
        comptr<IKZComRoot> root = loggedRoot();
        // Without a root nothing is emitted and no timer starts; m_pending stays set, so the leave
        // goes on only when a page calls handled().
        if (!root)
            return;
        auto helper = getServiceInterface<ILumoDebusHelper>(root, lumo::service::kCommonService);
        LUMO_LOG(kFriendTag, 1) << "spDebusHelper=" << static_cast<const void*>(helper.get());
        if (helper)
            debusHelperInvoke(helper.get(), "ChannelService", "IChannel", "showChannelWindow",
                              {true});
        // Emitted and timed whether or not the channel window could be shown.
        emit sigChannelWantToLeave();
        LUMO_LOG(kFriendTag, 1) << "emit channelWantToLeave()";
        // start() restarts a running timer, so a second takeover gets a full 3000 ms again.
        m_ackTimer.start();
    });
}

void LeaveChannelProxy::on_timeout() {
    lumo::guarded("LeaveChannelProxy::on_timeout", [&] {
        LUMO_LOG(kFriendTag, 1) << "entrance.";
        handled();
    });
}

void LeaveChannelProxy::channelLeaveEventAck() {
    // Only the timer stops: after this the leave goes on only through handled(), however long the
    // page takes.
    m_ackTimer.stop();
}

void LeaveChannelProxy::handled() {
    lumo::guarded("LeaveChannelProxy::handled", [&] {
        // A page's confirmation after the timer already went on, or before any takeover,
        // must not make the client leave a second time or with stale information.
        m_ackTimer.stop();
        // The takeover is switched off on every call, so a page must switch it on again for the
        // next leave.
        setHandleFlag(false);
        if (!m_pending)
            return;
        m_pending = false;
        // exchange empties m_joinInfo, so a later takeover never reuses this information.
        const QMap<int, QVariant> joinInfo = std::exchange(m_joinInfo, {});
        comptr<IKZComRoot> root = com_service::getComRoot();
        auto info =
            getServiceInterface<ILumoChannelInfomation>(root, lumo::service::kChannelService);
        // Last: the leave may delete this object inside the call.
        if (info)
            info->continueLeaveChannel(joinInfo);
    });
}

}  // namespace logic
