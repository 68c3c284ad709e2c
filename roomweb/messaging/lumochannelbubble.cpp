/*
 * Keeps the user's chat bubble: the list of known bubbles and the id in use now. init hooks the
 * ticket service, opens a service connection for pushed changes, asks for two tickets, then loads
 * the cached list from disk and the stored id from the settings. Each ticket that arrives is
 * paired with the oldest pending request kind and used for one HTTPS query. Replies replace
 * m_bubbleList and the cache file, or m_currentBubbleId and its setting. A pushed id replaces the
 * current one, is stored and emitted, and an id missing from the list asks for the list again.
 */
#include "roomweb/messaging/lumochannelbubble.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "client/testconfig.h"
#include "client/ticket.h"
#include "gexfw/http.h"
#include "gexfw/settings.h"
#include "kzutility/appdatapath.h"
#include "kzutility/json.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/sigslothelpers.h"
#include "roomweb/messaging/bubblereplies.h"

namespace {

constexpr char kTag[] = "ChannelBubble";
constexpr char kSettingTag[] = "config/skin/curchannelbubbleskinid";
constexpr uint32_t kAppId = 15012;
// The TestSVR switch picks this id over kAppId.
constexpr uint32_t kTestAppId = 25112;

// The request's address: the service's path with the app and the ticket as query items,
// every byte of the ticket that is not unreserved percent-encoded.
QString requestUrl(bool testHost, const char* path, const std::wstring& ticket) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromLatin1(testHost ? ROOMWEB_BUBBLE_TEST_HOST : ROOMWEB_BUBBLE_HOST));
    url.setPath(QString::fromLatin1(path));
    // Encoding the ticket first keeps an "&", "=" or "+" in it from splitting or changing the
    // query.
    url.setQuery(QStringLiteral("appid=pclumo&ticket=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdWString(ticket))),
                 QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

}  // namespace

LumoChannelBubble::LumoChannelBubble(QObject* parent, IKZComRoot* comRoot)
    : QObject(parent), m_comRoot(comRoot) {}

LumoChannelBubble::~LumoChannelBubble() {
    // Only a handle that was opened (non-zero) is closed.
    if (m_serviceConnection && m_handle != 0) {
        m_serviceConnection->close(m_handle);
        m_handle = 0;
    }
}

QString LumoChannelBubble::cacheFilePath() {
    return lumo::joinPath({QString::fromStdWString(AppDataPath::GetCachePath()),
                           QStringLiteral("bubble"), QStringLiteral("queryuserbubblelist.dat")});
}

void LumoChannelBubble::init() {
    if (comptr<ILumoZABTicket> ticket = getServiceInterface<ILumoZABTicket>(
            m_comRoot, lumo::service::kCommonComponentLevelService))
        sigslotConnect(ticket->ticketArrived(), this, &LumoChannelBubble::on_getZABTicket);

    if (!m_serviceConnection) {
        comptr<ILumoServiceConnectionEx> connection;
        if (coCreateInstance(lumo::service::kServiceConnection, nullptr, connection)) {
            m_serviceConnection = connection;
            const bool testServer = _testSwitch("TestSVR");
            sigslotConnect(m_serviceConnection->dataSignal(), this,
                           &LumoChannelBubble::on_getConnectionDataArrivedSignal);
            m_serviceConnection->setId(testServer ? kTestAppId : kAppId);
            // m_handle is used only by the destructor, which skips a handle of 0.
            m_handle = m_serviceConnection->open(1);
        }
    }

    // The list is queued before the current bubble, and each arriving ticket takes the oldest
    // pending kind.
    _requestTicket(BubbleList);
    _requestTicket(CurrentBubble);
    // An empty array makes _parseBubbleList read the cache file, so the last good list is there
    // before any reply.
    _parseBubbleList(QByteArray());
    const QString stored = KZSettings(QStringLiteral("config"))
                               .tagValue(QString::fromLatin1(kSettingTag), QStringLiteral("0"));
    // The stored text defaults to "0", and a text that is no unsigned number also gives 0.
    m_currentBubbleId = bubble::unsignedOf(stored).value_or(0);
    LUMO_LOG(kTag, 1) << "first load..., my bubbleid=" << m_currentBubbleId;
}

void LumoChannelBubble::_requestTicket(int kind) {
    comptr<ILumoZABTicket> ticket =
        getServiceInterface<ILumoZABTicket>(m_comRoot, lumo::service::kCommonComponentLevelService);
    if (!ticket)
        return;
    // A kind is queued only when the ticket service exists, so every pending kind has a ticket
    // request behind it.
    m_pending.append(kind);
    ticket->requestTicket(reinterpret_cast<uintptr_t>(this));
}

void LumoChannelBubble::on_getZABTicket(uintptr_t requester, const std::wstring& ticket) {
    lumo::guarded("LumoChannelBubble::on_getZABTicket", [&] {
        // Tickets for another requester, or with nothing pending, are ignored and leave the queue
        // as it is.
        if (requester != reinterpret_cast<uintptr_t>(this) || m_pending.isEmpty())
            return;
        const bool testHost = _testSwitch("TestHttps");
        const int kind = m_pending.takeFirst();
        const QString tag = QStringLiteral("bubble");
        if (kind == CurrentBubble) {
            KZHttpManager::getNocachedResponse(
                requestUrl(testHost, "/queryCurrentUsedBubble", ticket), tag, this,
                SLOT(on_queryCurrentUsedBubble_done(bool)));
        } else if (kind == BubbleList) {
            KZHttpManager::getNocachedResponse(requestUrl(testHost, "/queryUserBubbleList", ticket),
                                               tag, this, SLOT(on_queryUserBubbleList_done(bool)));
        }
    });
}

std::optional<QByteArray> LumoChannelBubble::_replyBody(bool succeed, const char* request) {
    // sender() is the response only while a reply slot runs; otherwise the cast gives null and
    // there is no body.
    auto* response = qobject_cast<KZHttpResponse*>(sender());
    if (!succeed || !response)
        return std::nullopt;
    const QByteArray body = response->readAll();
    LUMO_LOG(kTag, 1) << request << " json=" << QString::fromUtf8(body);
    return body;
}

void LumoChannelBubble::on_queryCurrentUsedBubble_done(bool succeed) {
    lumo::guarded("LumoChannelBubble::on_queryCurrentUsedBubble_done", [&] {
        const std::optional<QByteArray> body = _replyBody(succeed, "queryCurrentUsedBubble");
        if (!body)
            return;
        // An unreadable reply keeps the old id, which is still written back to the setting.
        if (const std::optional<quint32> id = bubble::parseCurrentBubble(*body))
            m_currentBubbleId = *id;
        _storeCurrentBubbleId();
    });
}

// Only a good list reaches the cache, so an error reply never replaces a good one.
void LumoChannelBubble::on_queryUserBubbleList_done(bool succeed) {
    lumo::guarded("LumoChannelBubble::on_queryUserBubbleList_done", [&] {
        const std::optional<QByteArray> body = _replyBody(succeed, "queryUserBubbleList");
        if (!body || body->isEmpty() || !_parseBubbleList(*body))
            return;
        const QString path = cacheFilePath();
        // The bubble folder is made first, since the file cannot be opened without it; if opening
        // still fails, the cache is left as it was.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile cache(path);
        if (cache.open(QIODevice::WriteOnly | QIODevice::Truncate))
            cache.write(*body);
    });
}

bool LumoChannelBubble::_parseBubbleList(const QByteArray& bytes) {
    KZJsonDocument document;
    // An empty array reads the cache file instead of the bytes.
    const bool loaded = bytes.isEmpty() ? document.loadFromFile(cacheFilePath().toStdWString())
                                        : document.loadFromData(bytes);
    if (!loaded)
        return false;
    std::optional<QMap<quint32, QVariantMap>> list = bubble::parseBubbleList(document.rootObject());
    // A list that fails to parse leaves m_bubbleList as it was.
    if (!list)
        return false;
    m_bubbleList = std::move(*list);
    return true;
}

QVariantMap LumoChannelBubble::bubbleInfo(quint32 bubbleId) {
    auto it = m_bubbleList.constFind(bubbleId);
    // This may be an empty map inserted earlier for an unknown id.
    if (it != m_bubbleList.constEnd())
        return *it;
    // The id counts as listed until the list is next replaced.
    m_bubbleList.insert(bubbleId, QVariantMap());
    // An id enters m_retried once and nothing in this file removes it, so bubbleInfo asks for the
    // list at most once per id.
    if (!m_retried.contains(bubbleId)) {
        LUMO_LOG(kTag, 1) << "bubble id can not find in list, retry request bubblelist, bubbleid="
                          << bubbleId;
        m_retried.insert(bubbleId);
        _requestTicket(BubbleList);
    }
    return {};
}

quint32 LumoChannelBubble::getBubbleIdFromPayload(const QString& payload) const {
    return bubble::bubbleIdFromPayload(payload);
}

void LumoChannelBubble::on_getConnectionDataArrivedSignal(uint32_t, const std::string& data) {
    lumo::guarded("LumoChannelBubble::on_getConnectionDataArrivedSignal", [&] {
        // Data that carries no bubble id, or repeats the current one, changes nothing and emits
        // nothing.
        const std::optional<quint32> id = bubble::pushedBubbleId(data);
        if (!id || *id == m_currentBubbleId)
            return;
        LUMO_LOG(kTag, 1) << "bubbleId Channged, bubbleId=" << *id
                          << ", oldbubbleId=" << m_currentBubbleId;
        // A bubble of 0 is no bubble: there is nothing to look up for it.
        if (*id != 0 && !m_bubbleList.isEmpty() && !m_bubbleList.contains(*id)) {
            LUMO_LOG(kTag, 1)
                << "bubble id can not find in list, retry request bubblelist, bubbleid=" << *id;
            _requestTicket(BubbleList);
        }
        // The id is updated before it is stored and emitted, so listeners see the stored value.
        m_currentBubbleId = *id;
        _storeCurrentBubbleId();
        emit bubbleChanged(m_currentBubbleId);
    });
}

void LumoChannelBubble::_storeCurrentBubbleId() {
    KZSettings(QStringLiteral("config"))
        .setTagValue(QString::fromLatin1(kSettingTag), QString::number(m_currentBubbleId), true);
}

bool LumoChannelBubble::_testSwitch(const char* key) const {
    comptr<ILumoTestConfig> config =
        getServiceInterface<ILumoTestConfig>(m_comRoot, lumo::service::kCommonService);
    if (!config)
        return false;
    bool number = false;
    // The left operand runs first, so `number` is set before it is read; "1" and " 01 " turn the
    // switch on, while "1x" or an empty value leave it off.
    return config->value(key).trimmed().toInt(&number) == 1 && number;
}
