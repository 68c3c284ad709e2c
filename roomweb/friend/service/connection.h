// One connection of the client's service connection to a back-end service, chosen by
// its app id: the client's data and ready notices come out as Qt signals, and byte
// strings go in. Owned by its protocol object (ProtocolBase). GUI thread only: the client
// raises its notices there, and no exception leaves them.
#pragma once

#include <QObject>
#include <cstdint>
#include <string>

#include "client/serviceconnection.h"
#include "kzbase/unk.h"
#include "roomweb/friend/service/trackable.h"

namespace service {

class Connection final : public QObject, public xsignals::trackable {
    Q_OBJECT
public:
    // Opens the connection for `appId`; throws std::runtime_error "Invalid service or
    // interface!" when the client has no service connection.
    Connection(QObject* parent, uint32_t appId);
    ~Connection() override;

    // Hands the bytes to the client; false, and nothing sent, without an open handle.
    bool send(const std::string& data);
    uint32_t serviceId() const { return m_serviceId; }

signals:
    void sigDataArrived(const std::string& data);
    void sigServiceReady();

private:
    void _onDataArrived(uint32_t connection, const std::string& data);
    void _onServiceReady();

    comptr<ILumoServiceConnectionEx> m_connection;
    uint32_t m_serviceId;
    uint32_t m_handle = 0;  // 0: not open
};

}  // namespace service
