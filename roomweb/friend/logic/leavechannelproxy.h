// The page object "LeaveChannelProxy": lets a page take over the moment the user leaves
// the channel, so that it can ask the user first. While the page has the takeover on, the
// client raises its takeover signal with the join information instead of leaving; the
// proxy brings the channel window to the front, tells the page (sigChannelWantToLeave) and
// waits 3000 ms for the page's acknowledgement. The leave goes on when the page confirms
// (handled), when no acknowledgement comes in time, and at once for a jump to another
// channel or while the takeover is off.
//
// A logic module of the friend module (its holder listens from start to stop); "Friend"
// publishes it once the channel is joined. GUI thread only: the client raises its signal
// there.
#pragma once

#include <QMap>
#include <QObject>
#include <QTimer>
#include <QVariant>

#include "roomweb/friend/module/moduleinstantiation.h"
#include "roomweb/friend/service/trackable.h"

namespace logic {

class LeaveChannelProxy : public QObject, public xsignals::trackable {
    Q_OBJECT
public:
    // The value the client's takeover is switched on with; its meaning is the client's.
    static constexpr uint32_t kTakeoverFlags = 0x10000004;
    static constexpr int kAckTimeout = 3000;  // ms

    LeaveChannelProxy();
    ~LeaveChannelProxy() override;

    // Connects to (true) or leaves (false) the client's takeover signal; a second
    // connection of this receiver is not made.
    void _listenSignal(bool listen);

signals:
    void sigChannelWantToLeave();

public slots:
    // The client's takeover signal.
    void on_channelWantToLeave(QMap<int, QVariant> joinInfo);
    void on_timeout();

public:
    // Switches the client's takeover on or off; the client is asked only on a change.
    Q_INVOKABLE void setHandleFlag(bool flag);
    // The page acknowledged: the leave waits for handled().
    Q_INVOKABLE void channelLeaveEventAck();
    // Switches the takeover off and lets the client go on with the leave it announced;
    // without a takeover pending there is nothing to go on with. Going on is its last
    // act: the leave may delete this object inside it.
    Q_INVOKABLE void handled();

private:
    QTimer m_ackTimer;
    bool m_leaveChannelHandleFlag = false;
    // A takeover arrived and the client has not been told to go on yet.
    bool m_pending = false;
    QMap<int, QVariant> m_joinInfo;
};

}  // namespace logic

// The holder listens to the takeover signal while the module runs; at stop the takeover
// is also switched off.
template <>
struct mf::ModuleSteps<logic::LeaveChannelProxy> {
    static void started(logic::LeaveChannelProxy& proxy) { proxy._listenSignal(true); }
    static void stopping(logic::LeaveChannelProxy& proxy) {
        proxy._listenSignal(false);
        proxy.setHandleFlag(false);
    }
};
