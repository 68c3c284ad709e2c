/*
 * Wraps one client service connection for one application id. The constructor gets the connection
 * interface, sets the id and connects the data and ready signals before it opens a handle.
 * Incoming packets are passed on as sigDataArrived and readiness as sigServiceReady. send refuses
 * while no handle is open, and the destructor disconnects the signals, then closes the handle and
 * lets the interface go.
 */
#include "roomweb/friend/service/connection.h"

#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/friend/constant/friendlog.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/sigslothelpers.h"

namespace service {

using mf::kFriendErrorTag;
using mf::kFriendTag;

Connection::Connection(QObject* parent, uint32_t appId)
    : QObject(parent),
      m_connection(com_service::getService<ILumoServiceConnectionEx>(
          com_service::kServiceNames[com_service::ServiceConnection])),
      m_serviceId(appId) {
    LUMO_LOG(kFriendTag, 1) << "m_serviceId=" << m_serviceId;
    // The id is set before the signals are connected and the handle is opened.
    m_connection->setId(m_serviceId);
    sigslotConnect(m_connection->dataSignal(), this, &Connection::_onDataArrived);
    LUMO_LOG(kFriendTag, 1) << "create ILumoServiceConnectionEx appid=" << m_serviceId << " ";
    sigslotConnect(m_connection->readySignal(), this, &Connection::_onServiceReady);
    // A zero handle means nothing is open: send then refuses, and the destructor skips close.
    m_handle = m_connection->open(1);
    if (m_connection->isReady()) {
        LUMO_LOG(kFriendTag, 1) << "ILumoServiceConnectionEx hasReady=" << m_serviceId;
        // Queued, so that whoever made the connection can connect to the notice first.
        QMetaObject::invokeMethod(
            this, [this] { _onServiceReady(); }, Qt::QueuedConnection);
    }
}

Connection::~Connection() {
    // The client's signals belong to the interface: they are left before it is let go.
    disconnect_all();
    if (m_handle != 0)
        m_connection->close(m_handle);
    // Released only after close, which still needs the interface.
    m_connection.reset();
    LUMO_LOG(kFriendTag, 1) << "close ILumoServiceConnectionEx appid=" << m_serviceId << " ";
}

bool Connection::send(const std::string& data) {
    // Nothing is queued: the data is dropped, and the caller learns this only from the false
    // result.
    if (m_handle == 0) {
        LUMO_LOG(kFriendErrorTag, 1) << "BaseService::Send"
                                     << " disconnect to lumo.";
        return false;
    }
    m_connection->send(m_handle, data);
    return true;
}

// The unnamed first argument is ignored; each packet reaches listeners only as its data.
void Connection::_onDataArrived(uint32_t, const std::string& data) {
    lumo::guarded("service::Connection::_onDataArrived", [&] { emit sigDataArrived(data); });
}

void Connection::_onServiceReady() {
    lumo::guarded("service::Connection::_onServiceReady", [&] {
        LUMO_LOG(kFriendTag, 1) << "ILumoServiceConnectionEx " << m_serviceId << " onServiceReady!";
        emit sigServiceReady();
    });
}

}  // namespace service
