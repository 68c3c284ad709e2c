// The page object "RoleHeartBeat": once a page calls init, it asks the game role service
// for the user's role in the current game, follows the service's role notices, and sends
// the user heartbeat service a heartbeat carrying the role, every interval (10 s until the
// service says otherwise) and at once whenever the role changes.
//
// The "Friend" object makes it without parent and owns it; the protocol objects it talks
// through belong to the services manager. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "roomweb/friend/protocol/qes_game_role.pb.h"
#include "roomweb/friend/protocol/qes_user_heartbeat.pb.h"
#include "roomweb/friend/service/protocolbase.h"

namespace service {

using qes::game::role::QesGameRoleMsg;
using qes::user::heartbeat::QesUserHeartbeatMsg;

class RoleHeartBeat : public QObject {
    Q_OBJECT
public:
    static constexpr int kInitialRole = qes::common::kUser;
    static constexpr int kInitialInterval = 10000;
    // Intervals from the service are held within these bounds (ms).
    static constexpr int kShortestInterval = 1000;

    RoleHeartBeat();
    ~RoleHeartBeat() override;

    // Fetches the two services' protocol objects (once), asks for the role and starts
    // the heartbeat timer. An error of the module or the client is logged, not thrown.
    Q_INVOKABLE void init();
    // Stops the heartbeat and lets go of the services.
    Q_INVOKABLE void uninit();
    Q_INVOKABLE int getRole();

signals:
    void roleChanged(quint32 role);

public slots:
    // Handlers of the services' messages, registered with their protocol objects.
    void onGetMyGameRoleResp(QesGameRoleMsg* msg, ProtocolBase* sender);
    void onGameRoleUpdateNotice(QesGameRoleMsg* msg, ProtocolBase* sender);
    void onUserHeartBeatResp(QesUserHeartbeatMsg* msg, ProtocolBase* sender);
    void onBeatTimer();

private:
    void _init();
    void getMyGameRoleReq();
    void userHeartBeatReq();
    void updateRole(int role);

    QPointer<ProtocolBase> m_gameRoleService;
    QPointer<ProtocolBase> m_heartbeatService;
    int m_role = kInitialRole;
    int m_interval = kInitialInterval;  // ms
    QTimer m_timer;
};

}  // namespace service
