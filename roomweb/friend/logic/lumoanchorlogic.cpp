#include "roomweb/friend/logic/lumoanchorlogic.h"

#include <cstring>
#include <limits>
#include <utility>

#include "roomweb/core/boundary.h"
#include "roomweb/core/ipctextlinks.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/friend/constant/friendlog.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/hostidentity.h"
#include "roomweb/host/sigslothelpers.h"

using mf::kFriendTag;

namespace {

// One message to the broadcaster: an object whose first member is "cmd", the others
// added in order by `fill`, written compactly.
template <typename Fill>
std::string message(const char* cmd, Fill&& fill) {
    rapidjson::Document document;
    document.SetObject();
    JsonHelper json(document);
    json.addString("cmd", cmd, std::strlen(cmd));
    fill(json);
    return json.toString();
}

qint64 ownUid() {
    return qint64(lumo::myUid());
}

}  // namespace

const QString LumoAnchorLogic::kCameraName = QStringLiteral("Lumo开播");

LumoAnchorLogic::LumoAnchorLogic() : m_retryTimer(this) {
    setObjectName(QStringLiteral("LumoAnchorLogic"));
    connect(&m_retryTimer, &QTimer::timeout, this, &LumoAnchorLogic::on_retryInitChannel);
    // Precise: the broadcaster hears the announcements, and a coarse timer may repeat one
    // up to 5 % sooner.
    m_retryTimer.setTimerType(Qt::PreciseTimer);
    m_retryTimer.setInterval(kRetryInterval);
    m_ticket = com_service::getService<ILumoZABTicket>(lumo::service::kCommonComponentLevelService);
    sigslotConnect(m_ticket->ticketArrived(), this, &LumoAnchorLogic::_onTicketArrived);
}

LumoAnchorLogic::~LumoAnchorLogic() = default;

void LumoAnchorLogic::setIpcCopyData(QObject* link) {
    LUMO_LOG(kFriendTag, 1) << "ptr=" << static_cast<const void*>(link);
    if (link == m_link)
        return;
    m_link = link;
    if (link)
        connect(link, SIGNAL(ipcCopydataMessage(QString)), this,
                SLOT(onIpcCopydataMessage(QString)), Qt::UniqueConnection);
}

void LumoAnchorLogic::onIpcCopydataMessage(const QString& msg) {
    lumo::guarded("LumoAnchorLogic::onIpcCopydataMessage",
                  [&] { _handleEvent(msg.toUtf8().toStdString()); });
}

void LumoAnchorLogic::_handleEvent(const std::string& data) {
    LUMO_LOG(kFriendTag, 3) << "_handleEvent, data=" << data;
    rapidjson::Document document;
    if (!lumo::parseJsonDocument(document, data.data(), data.size())) {
        LUMO_LOG(kFriendTag, 1) << QStringLiteral("参数无效: json=") << data;
        return;
    }
    JsonHelper json(document);
    const std::string cmd = json.getString("cmd", std::string());
    emit commandArrived(cmd, document);
    if (cmd == "queryLoginInfoReq") {
        _queryLoginInfoReq(json.getUint("cookie", 0));
    } else if (cmd == "queryPublishInfoReq") {
        const quint32 cookie = json.getUint("cookie", 0);
        const bool publishing = m_publishedOnce && m_publishing;
        if (publishing) {
            emit videoPublishStatusReq(cookie);
            LUMO_LOG(kFriendTag, 3) << "queryPublishInfoReq, cookie=" << cookie;
        }
        _queryPublishInfoResp(cookie, publishing);
    } else if (cmd == "initChannelRsp") {
        LUMO_LOG(kFriendTag, 1) << "initChannelRsp, result=" << json.getUint("result", 0);
        m_retryTimer.stop();
        _expectCameraResolutionReq();
    } else if (cmd == "queryChannelInfoReq") {
        const quint32 cookie = json.getUint("cookie", 0);
        LUMO_LOG(kFriendTag, 3) << "queryChannelInfoReq, cookie=" << cookie;
        _queryChannelInfoResp(cookie);
    } else if (cmd == "expectCameraResolutionRsp") {
        LUMO_LOG(kFriendTag, 1) << "expectCameraResolutionRsp, "
                                << "width"
                                << "=" << json.getUint("width", 0) << ", "
                                << "height"
                                << "=" << json.getUint("height", 0);
    }
}

// Only the broadcaster named by the page hears the bridge: without a name (before a
// publication or after it ended or was refused) nothing goes to any link.
bool LumoAnchorLogic::_sendMessageToLumoAnchor(const std::string& msg, bool secret) {
    if (m_clientName.isEmpty()) {
        LUMO_LOG(kFriendTag, 3) << "_sendMessageToLumoAnchor, no broadcaster named";
        return false;
    }
    if (secret)
        LUMO_LOG(kFriendTag, 3) << "_sendMessageToLumoAnchor, msg=<" << quint64(msg.size())
                                << " bytes>";
    else
        LUMO_LOG(kFriendTag, 3) << "_sendMessageToLumoAnchor, msg=" << msg;
    auto* links = qobject_cast<IpcTextLinks*>(m_link.data());
    if (!links)
        return false;
    links->sendIpcMessage(m_clientName, QString::fromStdString(msg));
    return true;
}

// Logged once a publication: the retry timer would log it every second.
void LumoAnchorLogic::_initChannelReq() {
    if (m_clientName.isEmpty()) {
        if (!std::exchange(m_emptyNameLogged, true))
            LUMO_LOG(kFriendTag, 1) << "m_clientName is empty.";
        return;
    }
    _sendMessageToLumoAnchor(message("initChannelReq", [&](JsonHelper& json) {
        json.addInt64("uid", ownUid())
            .addUint("sid", com_service::cachedSid())
            .addUint("ssid", com_service::currentSubSid())
            .addQString("client", m_clientName);
    }));
}

void LumoAnchorLogic::_queryChannelInfoResp(quint32 cookie) {
    LUMO_LOG(kFriendTag, 1) << "_queryChannelInfoResp";
    _sendMessageToLumoAnchor(message("queryChannelInfoResp", [&](JsonHelper& json) {
        json.addInt64("uid", ownUid())
            .addUint("sid", com_service::cachedSid())
            .addUint("ssid", com_service::currentSubSid())
            .addUint("cookie", cookie);
    }));
}

// The cookie goes back as it came: written as a signed number, one of 2^31 and above
// would come back negative and match nothing on the broadcaster's side.
void LumoAnchorLogic::_queryPublishInfoResp(quint32 cookie, bool publish) {
    _sendMessageToLumoAnchor(message("queryPublishInfoResp", [&](JsonHelper& json) {
        json.addInt("publish", publish ? 1 : 0).addUint("cookie", cookie);
    }));
}

void LumoAnchorLogic::_expectCameraResolutionReq() {
    if (m_clientName.isEmpty() || m_expectWidth <= 0 || m_expectHeight <= 0)
        return;
    _sendMessageToLumoAnchor(message("expectCameraResolutionReq", [&](JsonHelper& json) {
        json.addUint("width", unsigned(m_expectWidth)).addUint("height", unsigned(m_expectHeight));
    }));
}

// A cookie already waiting for its ticket asks for none again. The ticket service may
// answer inside the request, so the cookie waits before asking.
void LumoAnchorLogic::_queryLoginInfoReq(quint32 cookie) {
    if (!m_ticket || !m_pendingCookies.insert(cookie).second)
        return;
    m_ticket->requestTicket(cookie);
}

// Every component hears every ticket: only a cookie of this bridge's that still waits
// takes one, and the ticket goes only to the broadcaster's link.
void LumoAnchorLogic::_onTicketArrived(uintptr_t requester, const std::wstring& ticket) {
    lumo::guarded("LumoAnchorLogic::_onTicketArrived", [&] {
        if (requester > std::numeric_limits<quint32>::max() ||
            m_pendingCookies.erase(quint32(requester)) == 0 || m_clientName.isEmpty())
            return;
        const std::string answer = message("queryLoginInfoResp", [&](JsonHelper& json) {
            json.addInt64("uid", ownUid())
                .addWString("ticket", ticket)
                .addUint("cookie", quint32(requester));
        });
        _sendMessageToLumoAnchor(answer, true);
    });
}

void LumoAnchorLogic::setClientName(QString name) {
    lumo::guarded("LumoAnchorLogic::setClientName", [&] {
        LUMO_LOG(kFriendTag, 1) << "name=" << name;
        m_clientName = std::move(name);
    });
}

QString LumoAnchorLogic::getClientName() {
    return lumo::guarded("LumoAnchorLogic::getClientName", QString(), [&] {
        LUMO_LOG(kFriendTag, 1) << "m_clientName=" << m_clientName;
        return m_clientName;
    });
}

void LumoAnchorLogic::setExpectCameraResolution(int width, int height) {
    lumo::guarded("LumoAnchorLogic::setExpectCameraResolution", [&] {
        LUMO_LOG(kFriendTag, 1) << "width=" << width << ", height=" << height;
        m_expectWidth = width;
        m_expectHeight = height;
    });
}

// The broadcaster hears a publication's end before its name is forgotten: cleared first,
// the answer would go to no link.
void LumoAnchorLogic::publishVideo(bool start, QString cameraName) {
    lumo::guarded("LumoAnchorLogic::publishVideo", [&] {
        LUMO_LOG(kFriendTag, 1) << "start=" << start << ", cameraName=" << cameraName;
        if (start && cameraName == kCameraName) {
            m_publishedOnce = true;
            m_publishing = true;
            m_emptyNameLogged = false;
            _initChannelReq();
            m_retryTimer.start();
            _queryPublishInfoResp(kUnsolicitedCookie, true);
            return;
        }
        m_retryTimer.stop();
        if (m_publishedOnce) {
            m_publishing = false;
            _queryPublishInfoResp(kUnsolicitedCookie, false);
        }
        m_clientName.clear();
    });
}

void LumoAnchorLogic::publishVideoResp(quint32 cookie, bool start, QString cameraName) {
    lumo::guarded("LumoAnchorLogic::publishVideoResp", [&] {
        LUMO_LOG(kFriendTag, 3) << "cookie=" << cookie << ", start=" << start
                                << ", cameraName=" << cameraName;
        const bool ok = start && cameraName == kCameraName;
        _queryPublishInfoResp(cookie, ok);
        if (!ok) {
            m_retryTimer.stop();
            m_clientName.clear();
        }
    });
}

void LumoAnchorLogic::on_retryInitChannel() {
    lumo::guarded("LumoAnchorLogic::on_retryInitChannel", [&] {
        if (m_publishing)
            _initChannelReq();
    });
}
