// The page service "Ticket": login tickets of the account system for pages, and a text
// channel to three add-ons of the client (the game contest, the companion service, the
// VIP data), whose data arrives as ticket actions and whose commands go back as
// simulated tickets. GUI thread only.
//
// The client answers every component's ticket requests on one shared signal, told apart
// by the requester value. Pages get only the tickets of cookies that they asked for and
// that are still open; cookies are unsigned 32-bit values both ways.
#pragma once

#include <QFuture>
#include <QFutureInterface>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <map>
#include <string>

#include "client/ticket.h"
#include "kzbase/commgr.h"
#include "kzbase/sigslot.h"

class LumoTicket : public QObject, public sigslot::has_slots {
    Q_OBJECT
public:
    // Keeps a reference on the root; sets the parent's property "Ticket" to this object.
    LumoTicket(QObject* parent, IKZComRoot* comRoot);
    // Futures still waiting finish with an empty ticket.
    ~LumoTicket() override;

    Q_INVOKABLE uint doGetTicket();
    Q_INVOKABLE uint doGetTicketWithContext(QString context);
    Q_INVOKABLE void doGetTicketWithCookie(uint cookie);
    Q_INVOKABLE QFuture<QString> getZABTicket();
    Q_INVOKABLE void handleTicket(QString alias, QString data);
    Q_INVOKABLE void addRountedTicket(QString alias);
    Q_INVOKABLE void sendToGamePK(QString data);
    Q_INVOKABLE void sendToPeiwan(QString data);
    Q_INVOKABLE void sendToPeiwan2(QString widgetKey, QString data);
    // Only an http or https address without line breaks.
    Q_INVOKABLE void openEnthall(QString url);

signals:
    void ticketArrived_signal(QVariantMap map);
    void gamepkDataArrived_signal(QString data);
    void gamepkCmd_signal(QString data);
    void vipDataArrived_signal(QString data);
    void peiwanDataArrived_signal(QString data);
    void peiwanCmd_signal(QString data);
    void peiwanDataArrived_signal2(QString widgetKey, QString data);
    void peiwanCmd_signal2(QString widgetKey, QString data);

public slots:
    // The client's ticket actions: add-on data by the prefix it starts with.
    void onTicketAction(int scene, int actionType, const QString& data);

private:
    // Asks for a ticket for `cookie` (with a context when given).
    void _request(quint32 cookie, const char* context = nullptr);
    void _onTicketArrived(uintptr_t requester, const std::wstring& ticket);
    void _deliver(quint32 cookie, const QString& ticket);

    comptr<ILumoZABTicket> m_zabTicket;
    comptr<IKZComRoot> m_comRoot;
    int m_requestCount = 0;
    int m_futureCookie = -1;
    std::map<quint32, QFutureInterface<QString>> m_pendingFutures;
    bool m_inRequest = false;
    // Cookies asked for by pages and not answered yet, with the number of requests.
    std::map<quint32, int> m_openCookies;
};
