/*
 * Serves page requests for login tickets and relays text between pages and the client's add-ons. A
 * page request uses a cookie counted in m_openCookies; doGetTicket counts these up from 1, or the
 * page supplies one. getZABTicket instead uses a cookie counted down from -2 and keeps a pending
 * future for it. _request passes either kind to the client's ticket service. Answers come back
 * through _onTicketArrived, which calls _deliver at once, or queues it as an application task when
 * the answer arrives inside the request call. _deliver finishes a pending future first; otherwise
 * it emits the ticket to pages while the cookie is open. Add-on commands go out as simulated
 * tickets, and add-on data comes in through onTicketAction.
 */
#include "roomweb/pages/lumoticket.h"

#include <QPointer>
#include <QUrl>
#include <functional>

#include "gexfw/application.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/core/finishedfuture.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/host/comroot.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/sigslothelpers.h"

static const char* const kTag = "LumoTicket";

namespace {

const QString kGamePk = QStringLiteral("gamepk_quarn2");
const QString kVip = QStringLiteral("vip_quarn2");
const QString kPeiwan = QStringLiteral("peiwan_quarn2");
const QString kPeiwan2 = QStringLiteral("2_peiwan_quarn2");
const char kEntHallService[] = "com.lumo.enthallservice";
const QString kEntHallRoute = QStringLiteral("lumo://[enthall]/entertainment/openenthallurl/");

// The provider is registered with the client once per process.
bool g_entHallRegistered = false;

// A ticket that the client answered inside the request call, delivered once the call
// has returned (if the object is still there).
class DeferredTicket final : public IAsyncTaskBase {
public:
    DeferredTicket(std::function<void()> deliver) : m_deliver(std::move(deliver)) {}
    void run() override { m_deliver(); }

private:
    std::function<void()> m_deliver;
};

comptr<ILumoTicketSimulator> ticketSimulator() {
    return getServiceInterface<ILumoTicketSimulator>(com_service::getComRoot(),
                                                     lumo::service::kCommonService);
}

}  // namespace

LumoTicket::LumoTicket(QObject* parent, IKZComRoot* comRoot) : QObject(parent), m_comRoot(comRoot) {
    setObjectName(QStringLiteral("Ticket"));
    if (parent)
        parent->setProperty("Ticket", QVariant::fromValue<QObject*>(this));
    // Without this service, doGetTicket still returns a cookie and getZABTicket an already
    // finished empty future, but no request is made and nothing arrives.
    m_zabTicket =
        getServiceInterface<ILumoZABTicket>(m_comRoot, lumo::service::kCommonComponentLevelService);
    if (m_zabTicket)
        sigslotConnect(m_zabTicket->ticketArrived(), this, &LumoTicket::_onTicketArrived);
    if (auto ticket = getServiceInterface<ILumoTicket>(
            m_comRoot, lumo::service::kCommonComponentLevelService)) {
        ticket->connectSignal(SIGNAL(ticketAction(int, int, const QString&)), this,
                              SLOT(onTicketAction(int, int, const QString&)), Qt::UniqueConnection);
    }
}

LumoTicket::~LumoTicket() {
    // Each promise is finished with an empty ticket, so a future handed out earlier does not stay
    // unfinished after this object is gone.
    for (auto& [cookie, promise] : m_pendingFutures) {
        promise.reportResult(QString());
        promise.reportFinished();
    }
}

void LumoTicket::_request(quint32 cookie, const char* context) {
    // The flag tells _onTicketArrived that an answer arriving now came from inside this call, so
    // it is deferred. doGetTicket returns its cookie only after this call, and a page that got the
    // signal first could not match it to its request.
    m_inRequest = true;
    if (context)
        m_zabTicket->requestTicketWithContext(cookie, context);
    else
        m_zabTicket->requestTicket(cookie);
    m_inRequest = false;
}

uint LumoTicket::doGetTicket() {
    // Cookies start at 1 and rise with every request. The cookie is returned even without the
    // service, though then no ticket arrives for it.
    const quint32 cookie = quint32(++m_requestCount);
    if (m_zabTicket) {
        ++m_openCookies[cookie];
        _request(cookie);
    }
    return cookie;
}

uint LumoTicket::doGetTicketWithContext(QString context) {
    const quint32 cookie = quint32(++m_requestCount);
    if (m_zabTicket) {
        ++m_openCookies[cookie];
        _request(cookie, lumo::toClientText(context).c_str());
    }
    return cookie;
}

void LumoTicket::doGetTicketWithCookie(uint cookie) {
    if (!m_zabTicket)
        return;
    // A cookie requested several times is counted once per request and stays open until that many
    // answers arrive. For example, two requests for 7 give a count of 2: the first answer leaves
    // 1, and both answers are emitted.
    ++m_openCookies[cookie];
    _request(cookie);
}

// The cookies count down from -2; they travel as their unsigned 32-bit form.
QFuture<QString> LumoTicket::getZABTicket() {
    if (!m_zabTicket)
        return finishedFuture(QString());
    // The first call gives -2, sent as 0xFFFFFFFE; the next gives -3, sent as 0xFFFFFFFD.
    const quint32 cookie = quint32(--m_futureCookie);
    QFutureInterface<QString>& promise = m_pendingFutures[cookie];
    promise.reportStarted();
    QFuture<QString> future = promise.future();
    _request(cookie);
    return future;
}

void LumoTicket::_onTicketArrived(uintptr_t requester, const std::wstring& ticket) {
    lumo::guarded("LumoTicket::_onTicketArrived", [&] {
        // Other components' requesters (addresses above 32 bits) are never ours.
        if (requester > 0xFFFFFFFFu)
            return;
        // For example, requester 7 is page cookie 7, and requester 0xFFFFFFFE is the first
        // future's cookie.
        const auto cookie = quint32(requester);
        const QString text = QString::fromStdWString(ticket);
        if (!m_inRequest) {
            _deliver(cookie, text);
            return;
        }
        // Inside a request call, the answer is queued as a task on the application. The QPointer
        // drops the task if this object is gone by then, and with no application the answer is
        // dropped.
        GexApplication* app = gexApp();
        if (!app)
            return;
        QPointer<LumoTicket> self(this);
        app->appendTask(new DeferredTicket([self, cookie, text] {
            if (self)
                self->_deliver(cookie, text);
        }));
    });
}

void LumoTicket::_deliver(quint32 cookie, const QString& ticket) {
    // Futures are looked up first. A cookie found in neither map, such as one already answered or
    // never asked for, is ignored.
    auto pending = m_pendingFutures.find(cookie);
    if (pending != m_pendingFutures.end()) {
        // The promise is copied out before the erase, because erasing destroys the map's copy; the
        // copy still reports into the same future.
        QFutureInterface<QString> promise = pending->second;
        m_pendingFutures.erase(pending);
        promise.reportResult(ticket);
        promise.reportFinished();
        return;
    }
    auto open = m_openCookies.find(cookie);
    if (open == m_openCookies.end())
        return;
    if (--open->second == 0)
        m_openCookies.erase(open);
    emit ticketArrived_signal(
        {{QStringLiteral("ticket"), ticket}, {QStringLiteral("cookie"), uint(cookie)}});
}

void LumoTicket::handleTicket(QString alias, QString data) {
    if (auto simulator = ticketSimulator())
        simulator->handleTicket(alias, data);
}

void LumoTicket::addRountedTicket(QString alias) {
    if (auto simulator = ticketSimulator())
        simulator->addRoutedTicket(alias);
}

void LumoTicket::sendToGamePK(QString data) {
    LUMO_LOG(kTag, 1) << "sendToGamePK data = " << data;
    handleTicket(QStringLiteral("gamepk"), kGamePk + data);
    emit gamepkCmd_signal(data);
}

void LumoTicket::sendToPeiwan(QString data) {
    LUMO_LOG(kTag, 1) << "sendToPeiwan data = " << data;
    handleTicket(QStringLiteral("peiwan"), kPeiwan + data);
    emit peiwanCmd_signal(data);
}

void LumoTicket::sendToPeiwan2(QString widgetKey, QString data) {
    LUMO_LOG(kTag, 1) << "sendToPeiwan2 " << widgetKey << " " << data;
    // Outgoing data has the form prefix|widgetKey|data, the same shape onTicketAction splits at
    // its first two bars.
    handleTicket(QStringLiteral("peiwan"),
                 kPeiwan2 + QLatin1Char('|') + widgetKey + QLatin1Char('|') + data);
    emit peiwanCmd_signal2(widgetKey, data);
}

void LumoTicket::openEnthall(QString url) {
    if (!lumo::isWebAddress(url)) {
        LUMO_LOG(kTag, 1) << "openEnthall refused, not an http(s) address: " << url;
        return;
    }
    auto provider = getServiceInterface<ILumoCustomDataProviderNotify>(
        m_comRoot, lumo::service::kPluginService);
    if (!provider)
        return;
    // The flag is set before registering, so registration is attempted only once per process. A
    // call made before the provider is ready returns without opening anything.
    if (!g_entHallRegistered) {
        g_entHallRegistered = true;
        provider->registerProvider(kEntHallService);
    }
    if (!provider->isProviderReady(kEntHallService))
        return;
    auto simulator = ticketSimulator();
    if (!simulator)
        return;
    simulator->addRoutedTicket(QStringLiteral("enthall"));
    simulator->handleTicket(QStringLiteral("enthall"), kEntHallRoute + url);
    LUMO_LOG(kTag, 1) << "emitTicket lumo://[enthall]/entertainment/openenthallurl/ " << url;
}

// The first prefix that the data starts with decides; "2_peiwan_quarn2" data names the
// page widget between two bars, then the payload.
void LumoTicket::onTicketAction(int, int, const QString& data) {
    lumo::guarded("LumoTicket::onTicketAction", [&] {
        // The checks do not overlap, because data starting with "2_peiwan_quarn2" does not start
        // with "peiwan_quarn2". Data matching no prefix emits nothing.
        if (data.startsWith(kGamePk)) {
            LUMO_LOG(kTag, 1) << "from gamepk: " << data;
            emit gamepkDataArrived_signal(data.mid(kGamePk.size()));
        } else if (data.startsWith(kVip)) {
            LUMO_LOG(kTag, 1) << "from vip data=" << data;
            emit vipDataArrived_signal(data.mid(kVip.size()));
        } else if (data.startsWith(kPeiwan)) {
            LUMO_LOG(kTag, 1) << "from peiwan: " << data;
            emit peiwanDataArrived_signal(data.mid(kPeiwan.size()));
        } else if (data.startsWith(kPeiwan2)) {
            LUMO_LOG(kTag, 1) << "from peiwan2: " << data;
            // For example, "2_peiwan_quarn2|w1|abc" has bars at 15 and 18, giving widget key "w1"
            // (mid(16, 2)) and payload "abc". The prefix holds no bar, so the first bar found is
            // the one that ends it.
            const int first = data.indexOf(QLatin1Char('|'));
            if (first < 0) {
                LUMO_LOG(kTag, 1) << "index1 error: " << data;
                return;
            }
            const int second = data.indexOf(QLatin1Char('|'), first + 1);
            if (second < 0) {
                LUMO_LOG(kTag, 1) << "index2 error: " << data;
                return;
            }
            emit peiwanDataArrived_signal2(data.mid(first + 1, second - first - 1),
                                           data.mid(second + 1));
        }
    });
}
