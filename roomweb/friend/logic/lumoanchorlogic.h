// The page object "LumoAnchorLogic": the bridge between the channel page and the client's
// broadcaster, a separate program that publishes the user's camera into the channel. The
// two exchange small JSON commands over the channel's WM_COPYDATA links (IpcTextLinks),
// the broadcaster's link being the one of the client name the page sets. While a
// publication runs the bridge announces the channel every second until the broadcaster
// answers, then asks for the page's camera resolution; it answers the broadcaster's
// questions about the channel, the publication and the login ticket.
//
// Texts from the links are untrusted; a login ticket goes out only on the broadcaster's
// link and is never logged. A logic module of the friend module (its stop ends a
// publication); "Friend" publishes it and hands it the channel's links. GUI thread only:
// the links and the ticket service deliver there.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <set>
#include <string>

#include "client/ticket.h"
#include "roomweb/core/jsonhelper.h"
#include "roomweb/friend/module/moduleinstantiation.h"
#include "roomweb/friend/service/trackable.h"

class LumoAnchorLogic : public QObject, public xsignals::trackable {
    Q_OBJECT
public:
    // A publication counts only with the broadcaster's camera of this name.
    static const QString kCameraName;
    // The cookie of answers nobody asked for.
    static constexpr quint32 kUnsolicitedCookie = 9999;
    static constexpr int kRetryInterval = 1000;  // ms

    // Throws std::runtime_error "Invalid service or interface!" without the client's
    // ticket service.
    LumoAnchorLogic();
    ~LumoAnchorLogic() override;

    // The channel's links (an object implementing IpcTextLinks); their texts reach
    // onIpcCopydataMessage from now on.
    void setIpcCopyData(QObject* link);
    bool isPublishing() const { return m_publishing; }

signals:
    // Every incoming text that parses as JSON, with its "cmd" ("" without one).
    void commandArrived(std::string cmd, const rapidjson::Document& doc);
    void videoPublishStatusReq(quint32 cookie);

public slots:
    void onIpcCopydataMessage(const QString& msg);
    void on_retryInitChannel();

public:
    Q_INVOKABLE void setClientName(QString name);
    Q_INVOKABLE QString getClientName();
    Q_INVOKABLE void setExpectCameraResolution(int width, int height);
    Q_INVOKABLE void publishVideo(bool start, QString cameraName);
    Q_INVOKABLE void publishVideoResp(quint32 cookie, bool start, QString cameraName);

private:
    void _handleEvent(const std::string& data);
    void _initChannelReq();
    void _queryChannelInfoResp(quint32 cookie);
    void _queryPublishInfoResp(quint32 cookie, bool publish);
    void _expectCameraResolutionReq();
    void _queryLoginInfoReq(quint32 cookie);
    void _onTicketArrived(uintptr_t requester, const std::wstring& ticket);
    // Sends to the broadcaster's link; false without a link. `secret` keeps the text out
    // of the log.
    bool _sendMessageToLumoAnchor(const std::string& msg, bool secret = false);

    bool m_publishing = false;
    bool m_publishedOnce = false;
    // "m_clientName is empty." was logged for the current publication.
    bool m_emptyNameLogged = false;
    QTimer m_retryTimer;
    comptr<ILumoZABTicket> m_ticket;
    std::set<quint32> m_pendingCookies;
    QPointer<QObject> m_link;
    QString m_clientName;
    int m_expectWidth = 0;
    int m_expectHeight = 0;
};

// Stopping the module ends a running publication, which the broadcaster hears.
template <>
struct mf::ModuleSteps<LumoAnchorLogic> {
    static void started(LumoAnchorLogic&) {}
    static void stopping(LumoAnchorLogic& bridge) {
        if (bridge.isPublishing())
            bridge.publishVideo(false, QString());
    }
};
