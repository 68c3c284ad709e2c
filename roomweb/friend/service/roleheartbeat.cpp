/*
 * Tracks the user's game role and sends heartbeats through two protocol objects obtained from the
 * services manager. _init registers this object's slots for the role responses, role notices and
 * heartbeat responses. It then asks for the role and starts the timer. A role change from either
 * role message restarts the timer and beats at once. A heartbeat response can replace the
 * interval, bounded below by kShortestInterval and above by INT_MAX.
 */
#include "roomweb/friend/service/roleheartbeat.h"

#include <climits>
#include <exception>

#include "roomweb/core/logrecord.h"
#include "roomweb/friend/constant/friendlog.h"
#include "roomweb/friend/constant/serviceconfig.h"
#include "roomweb/friend/service/servicesmgr.h"

namespace service {

using mf::kFriendErrorTag;
using mf::kFriendTag;
using qes::game::role::kGameRoleUpdateNotice;
using qes::game::role::kGetMyGameRoleReq;
using qes::game::role::kGetMyGameRoleResp;
using qes::user::heartbeat::kUserHeartBeatReq;
using qes::user::heartbeat::kUserHeartBeatResp;

namespace {

// Throws when the services manager module cannot be reached; init catches this.
ServicesMgr& servicesManager() {
    return lib::ModuleInstantiation<ServicesMgr, mf::ModuleCommander>::module();
}

}  // namespace

// The timer has this object as its parent, so its timeouts run on this object's thread.
RoleHeartBeat::RoleHeartBeat() : m_timer(this) {
    LUMO_LOG(kFriendTag, 1) << "entrance";
    setObjectName(QStringLiteral("RoleHeartBeat"));
    // Precise: the service sets the interval and hears the beats, and a coarse timer may
    // beat up to 5 % sooner.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RoleHeartBeat::onBeatTimer);
}

RoleHeartBeat::~RoleHeartBeat() {
    LUMO_LOG(kFriendTag, 1) << "entrance.";
}

void RoleHeartBeat::init() {
    LUMO_LOG(kFriendTag, 1) << "entrance";
    // A page calls this: what the lookups throw (the services manager missing, the
    // client without a service connection) ends here.
    try {
        _init();
    } catch (const std::exception& e) {
        LUMO_LOG(kFriendErrorTag, 1) << "RoleHeartBeat::init failed: " << e.what();
    }
}

// The services are fetched only while the QPointers are null, so after uninit a later init fetches
// them again. The manager returns the same objects, and addHandler then finds the existing records
// and adds none. The role question is sent on every init.
void RoleHeartBeat::_init() {
    if (!m_gameRoleService) {
        m_gameRoleService = servicesManager().addService(gameRoleServiceId());
        m_gameRoleService->addHandler(kGetMyGameRoleResp, this, "onGetMyGameRoleResp");
        m_gameRoleService->addHandler(kGameRoleUpdateNotice, this, "onGameRoleUpdateNotice");
    }
    getMyGameRoleReq();
    if (!m_heartbeatService) {
        m_heartbeatService = servicesManager().addService(userHeartbeatServiceId());
        m_heartbeatService->addHandler(kUserHeartBeatResp, this, "onUserHeartBeatResp");
    }
    // The first heartbeat goes when the timer fires or the role changes.
    m_timer.start(m_interval);
}

// Clearing the pointers makes both request methods return without sending until the next init.
void RoleHeartBeat::uninit() {
    LUMO_LOG(kFriendTag, 1) << "entrance";
    m_timer.stop();
    m_gameRoleService.clear();
    m_heartbeatService.clear();
}

int RoleHeartBeat::getRole() {
    return m_role;
}

// mutable_get_my_game_role_req marks the empty sub-message as present in the request.
void RoleHeartBeat::getMyGameRoleReq() {
    LUMO_LOG(kFriendTag, 1) << u"角色: get_my_game_role_req curentRole=" << m_role;
    if (!m_gameRoleService)
        return;
    auto request = ProtocolBase::newRequest<QesGameRoleMsg>(kGetMyGameRoleReq);
    request->mutable_get_my_game_role_req();
    m_gameRoleService->send(std::move(request));
}

// -1 stands for no role in the message, and such a response changes nothing. The response code is
// only logged.
void RoleHeartBeat::onGetMyGameRoleResp(QesGameRoleMsg* msg, ProtocolBase*) {
    int role = -1;
    int code = -1;
    if (msg && msg->has_get_my_game_role_resp() && msg->get_my_game_role_resp().has_role()) {
        const auto& resp = msg->get_my_game_role_resp();
        role = resp.role();
        code = resp.response().resp_code();
    }
    LUMO_LOG(kFriendTag, 1) << u"角色: get_my_game_role_resp role=" << role << " respCode=" << code;
    if (role != -1)
        updateRole(role);
}

void RoleHeartBeat::onGameRoleUpdateNotice(QesGameRoleMsg* msg, ProtocolBase*) {
    int role = -1;
    if (msg && msg->has_game_role_update_notice() && msg->game_role_update_notice().has_role())
        role = msg->game_role_update_notice().role();
    LUMO_LOG(kFriendTag, 1) << u"角色: game_role_update_notice  role=" << role;
    if (role != -1)
        updateRole(role);
}

// Examples: 0 becomes 1000, 3000000000 becomes INT_MAX, and 5000 is kept. The static_cast result
// is used only in the in-range case.
void RoleHeartBeat::onUserHeartBeatResp(QesUserHeartbeatMsg* msg, ProtocolBase*) {
    long long value = -1;
    if (msg && msg->has_user_heartbeat_resp() &&
        msg->user_heartbeat_resp().has_heartbeat_interval()) {
        value = msg->user_heartbeat_resp().heartbeat_interval();
        // A timer of 0 ms would fire on every pass of the event loop, and one beyond the
        // int range would not start: both are held at the nearest sound interval.
        int interval = static_cast<int>(value);
        if (value < kShortestInterval) {
            interval = kShortestInterval;
            LUMO_LOG(kFriendTag, 1) << "heartbeat_interval=" << value << " raised to " << interval;
        } else if (value > INT_MAX) {
            interval = INT_MAX;
            LUMO_LOG(kFriendTag, 1) << "heartbeat_interval=" << value << " held at " << interval;
        }
        // The timer is restarted only when the interval changes, so a response repeating the
        // current value leaves the next beat where it was.
        if (interval != m_interval) {
            m_interval = interval;
            m_timer.stop();
            m_timer.start(m_interval);
        }
    }
    LUMO_LOG(kFriendTag, 1) << u"角色: user_heartbeat_resp internal=" << value;
}

// A role equal to the current one does nothing. Otherwise the timer is restarted, so the next
// periodic beat comes a full interval after the immediate one. roleChanged is emitted after that
// beat is handed to the service.
void RoleHeartBeat::updateRole(int role) {
    if (role == m_role)
        return;
    LUMO_LOG(kFriendTag, 1) << u"角色: 更新 oldRole=" << m_role << " => "
                            << " newRole=" << role;
    m_role = role;
    m_timer.start(m_interval);
    userHeartBeatReq();
    emit roleChanged(static_cast<quint32>(role));
}

void RoleHeartBeat::onBeatTimer() {
    userHeartBeatReq();
}

// The heartbeat is logged even when no service is held, and in that case nothing is sent.
void RoleHeartBeat::userHeartBeatReq() {
    LUMO_LOG(kFriendTag, 1) << u"角色: user_heartbeat_req role=" << m_role
                            << " internal=" << m_interval;
    if (!m_heartbeatService)
        return;
    auto request = ProtocolBase::newRequest<QesUserHeartbeatMsg>(kUserHeartBeatReq);
    // Roles only ever come from parsed envelopes, so they are values of the enumeration.
    request->mutable_user_heartbeat_req()->set_role(static_cast<qes::common::Roler>(m_role));
    m_heartbeatService->send(std::move(request));
}

}  // namespace service
