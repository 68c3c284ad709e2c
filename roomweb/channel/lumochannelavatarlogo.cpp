/*
 * Tells pages the user's own avatar, from the client's cached logo index and address or, when the
 * client has neither, from a user-information query answered on a service signal. Each avatar to
 * tell goes through _emitAvatar, which decodes the cached picture file into a frame count, total
 * play time and a PNG first frame, and emits at once even when the file is not yet readable. In
 * that case the retry timer holds the uid, index and address as properties and decodes again every
 * 200 ms until it succeeds, then emits once more. Bus changes and head-picture downloads for the
 * own uid restart the whole path.
 */
#include "roomweb/channel/lumochannelavatarlogo.h"

#include <QByteArray>
#include <QImageReader>
#include <QMovie>
#include <QPixmap>

#include "client/utilityservices.h"
#include "gexfw/bus.h"
#include "kzutility/json.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/cachefiles.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/processcounter.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/sigslothelpers.h"

namespace {

constexpr char kTag[] = "ChannelAvatarLogo";
// Interval of the retry timer; it repeats at this pace, without a limit, until the picture decodes
// or another avatar replaces it.
constexpr int kRetryMs = 200;

}  // namespace

namespace lumo {

// The element of "uinfos" is itself JSON text, so it is parsed a second time, e.g.
// {"uinfos":["{\"id\":\"5\",\"logo_index\":\"2\"}"]}. Members are read as text and converted, so a
// missing or non-numeric id or index becomes 0.
std::optional<AvatarReply> readAvatarReply(const std::string& json) {
    KZJsonDocument doc;
    if (!doc.loadFromData(QByteArray::fromStdString(json))) {
        LUMO_LOG(kTag, 1) << "on_getUserInfoResponse doc.load = false";
        return std::nullopt;
    }
    const KZJsonObject infos = doc.rootObject().child(L"uinfos");
    if (!infos.isArray() || infos.size() == 0) {
        LUMO_LOG(kTag, 1) << "on_getUserInfoResponse doc.getarray = false";
        return std::nullopt;
    }
    KZJsonDocument user;
    // A text that parses to an array, or to nothing valid, is refused as well as one that does not
    // parse.
    if (!user.loadFromData(QString::fromStdWString(infos.valueText(0)).toUtf8()) ||
        !user.rootObject().isValid() || user.rootObject().isArray()) {
        LUMO_LOG(kTag, 1) << "on_getUserInfoResponse uinfos[0] is no object";
        return std::nullopt;
    }
    const KZJsonObject member = user.rootObject();
    const auto text = [&](const wchar_t* key) { return QString::fromStdWString(member.get(key)); };
    AvatarReply reply;
    reply.id = text(L"id").toULongLong();
    reply.logoIndex = text(L"logo_index").toInt();
    // If all four members are empty, the url stays empty and the reply still counts.
    for (const wchar_t* key : {L"hd_logo_100", L"custom_logo", L"hd_logo_144", L"hd_logo_640"}) {
        reply.url = text(key);
        if (!reply.url.isEmpty())
            break;
    }
    return reply;
}

}  // namespace lumo

LumoChannelAvatarLogo::LumoChannelAvatarLogo(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelAvatarLogo", Reach::DynamicProperty),
      m_requestKey(lumo::nextCounterValue()) {}

LumoChannelAvatarLogo::~LumoChannelAvatarLogo() = default;

bool LumoChannelAvatarLogo::initialize() {
    return lumo::guarded("LumoChannelAvatarLogo::initialize", true, [&] {
        // A page that initialises again reconnects nothing: the bus would call twice.
        if (!m_connected) {
            m_connected = true;
            gexBus()->connectSignal(QStringLiteral("ImService"),
                                    QStringLiteral("imInformationChanged"), this, "on_logoChanged");
            comptr<ILumoImQueryUserInfo> query =
                getServiceInterface<ILumoImQueryUserInfo>(comRoot(), lumo::service::kCommonService);
            if (query) {
                sigslotConnect(query->customHeadImageDownloaded(), this,
                               &LumoChannelAvatarLogo::on_getcustomHeadImageDownloadCompile);
                sigslotConnect(query->dynamicHeadImageDownloaded(), this,
                               &LumoChannelAvatarLogo::on_getDynamicHeadImageDownloadCompile);
                sigslotConnect(query->userInfoReplied(), this,
                               &LumoChannelAvatarLogo::on_getUserInfoResponse);
            }
            // The timer exists only after this, so an object that was never initialised tells an
            // unreadable picture once and never retries it.
            m_retryTimer = std::make_unique<QTimer>();
            m_retryTimer->setInterval(kRetryMs);
            connect(m_retryTimer.get(), &QTimer::timeout, this,
                    &LumoChannelAvatarLogo::on_avtarTimeout);
        }
        // Runs on every call, including repeated ones, so a page that initialises again is told
        // the avatar afresh.
        _queryUsersInfos();
        return true;
    });
}

void LumoChannelAvatarLogo::queryUsersInfos() {
    lumo::guarded("LumoChannelAvatarLogo::queryUsersInfos", [&] {
        LUMO_LOG(kTag, 1) << "queryUsersInfos";
        _queryUsersInfos();
    });
}

void LumoChannelAvatarLogo::on_logoChanged(QString info) {
    lumo::guarded("LumoChannelAvatarLogo::on_logoChanged", [&] {
        LUMO_LOG(kTag, 1) << "on_logoChanged info = " << info;
        _queryUsersInfos();
    });
}

void LumoChannelAvatarLogo::on_getcustomHeadImageDownloadCompile(uint64_t uid) {
    _onHeadImageDownloaded("LumoChannelAvatarLogo::on_getcustomHeadImageDownloadCompile", uid);
}

void LumoChannelAvatarLogo::on_getDynamicHeadImageDownloadCompile(uint64_t uid) {
    _onHeadImageDownloaded("LumoChannelAvatarLogo::on_getDynamicHeadImageDownloadCompile", uid);
}

// A picture of another user is no news of the own avatar.
void LumoChannelAvatarLogo::_onHeadImageDownloaded(const char* which, uint64_t uid) {
    lumo::guarded(which, [&] {
        if (uid != currentMyUid())
            return;
        LUMO_LOG(kTag, 1) << which << " uid = " << uid;
        _queryUsersInfos();
    });
}

void LumoChannelAvatarLogo::_queryUsersInfos() {
    // The size-100 address is preferred, then the general one. The protocol is asked only when the
    // index is 0 and both addresses are empty; e.g. index 3 with no address is told as it is,
    // without a query.
    const int index = getMyImLogoIndex();
    QString url = getMyImLogoUrlOfSize100();
    if (url.isEmpty())
        url = getMyImLogoUrl();
    if (index != 0 || !url.isEmpty()) {
        LUMO_LOG(kTag, 1) << "avatarChanged logoindex = " << index << " url = " << url;
        _emitAvatar(currentMyUid(), uint32_t(index), url);
        return;
    }
    LUMO_LOG(kTag, 1) << "_queryUsersInfos _queryUsersInfosByProtocol";
    _queryUsersInfosByProtocol();
}

void LumoChannelAvatarLogo::_queryUsersInfosByProtocol() {
    comptr<ILumoImQueryUserInfo> query =
        getServiceInterface<ILumoImQueryUserInfo>(comRoot(), lumo::service::kCommonService);
    if (!query)
        return;
    // Asks for the own uid alone; the context is the decimal text of m_requestKey, which the reply
    // handler checks.
    query->queryUsersInfo(
        {currentMyUid()}, false,
        {"logo_index", "custom_logo", "hd_logo_100", "hd_logo_144", "hd_logo_640", "id"},
        std::to_string(m_requestKey));
}

void LumoChannelAvatarLogo::on_getUserInfoResponse(uint32_t code, const std::string& json,
                                                   const std::string& context) {
    lumo::guarded("LumoChannelAvatarLogo::on_getUserInfoResponse", [&] {
        quint32 key = 0;
        // Replies whose context is not a decimal number, or is another object's key, are dropped
        // before the code or the JSON is looked at.
        if (!lumo::parseDecimal(QString::fromStdString(context), key) || key != m_requestKey) {
            LUMO_LOG(kTag, 1) << "on_getUserInfoResponse context = "
                              << QString::fromStdString(context) << " is not this object's";
            return;
        }
        if (code != 0) {
            LUMO_LOG(kTag, 1) << "on_getUserInfoResponse resCode = " << code;
            return;
        }
        const std::optional<lumo::AvatarReply> reply = lumo::readAvatarReply(json);
        if (!reply)
            return;
        if (reply->id != currentMyUid()) {
            LUMO_LOG(kTag, 1) << "on_getUserInfoResponse id = " << reply->id
                              << " is not the own uid";
            return;
        }
        LUMO_LOG(kTag, 1) << "on_getUserInfoResponse resCode = " << code
                          << " json = " << QString::fromStdString(json);
        _emitAvatar(reply->id, uint32_t(reply->logoIndex), reply->url);
    });
}

void LumoChannelAvatarLogo::on_avtarTimeout() {
    lumo::guarded("LumoChannelAvatarLogo::on_avtarTimeout", [&] {
        if (!m_retryTimer)
            return;
        // These properties were stored by _emitAvatar when the first decode of this address
        // failed.
        const uint64_t uid = m_retryTimer->property("uid").toULongLong();
        const uint32_t index = m_retryTimer->property("index").toUInt();
        const QString url = m_retryTimer->property("url").toString();
        // Tried quietly: only a picture that decodes whole is told to pages again.
        if (!_decode(url))
            return;
        LUMO_LOG(kTag, 1) << "on_avtarTimeout movie.isValid() == true";
        m_retryTimer->stop();
        _tell(uid, index, url);
    });
}

bool LumoChannelAvatarLogo::_decode(const QString& url) {
    // Emptied first, so a failed decode never leaves frames of an earlier picture to be sent.
    m_frameCount = 0;
    m_totalTime = 0;
    m_firstFrame.clear();
    const QString file = lumo::avatarFile(url);
    QMovie movie(file);
    if (!movie.isValid())
        return false;
    // The movie's delay to the next frame is shortened by the time the frame took to
    // decode; the picture's own delays come from a reader of its own.
    QImageReader delays(file);
    QPixmap first;
    quint32 frames = 0;
    quint32 total = 0;
    // The movie and the reader advance one frame each per pass, so the delay read belongs to the
    // frame just decoded.
    for (int i = 0; i < movie.frameCount(); ++i) {
        // A frame that does not decode is a file still being written.
        if (!movie.jumpToNextFrame() || delays.read().isNull())
            return false;
        if (i == 0)
            first = movie.currentPixmap();
        ++frames;
        // Negative delays count as 0; e.g. delays of 100, -1 and 40 ms give a total of 140.
        total += quint32(qMax(0, delays.nextImageDelay()));
    }
    // A movie that reports no frames leaves the loop without a pass and is refused here.
    if (frames == 0 || first.isNull())
        return false;
    m_frameCount = frames;
    m_totalTime = total;
    m_firstFrame = QStringLiteral("data:image/png;base64,") + lumoutils::pixmapToBase64(first);
    return true;
}

// Emits in every branch: a picture that does not decode yet is still told, with empty frame data,
// and told again by the timer once it decodes. An empty address clears the frame data and cancels
// any pending retry.
void LumoChannelAvatarLogo::_emitAvatar(uint64_t uid, uint32_t index, const QString& url) {
    if (url.isEmpty()) {
        m_frameCount = 0;
        m_totalTime = 0;
        m_firstFrame.clear();
        if (m_retryTimer)
            m_retryTimer->stop();
    } else if (_decode(url)) {
        if (m_retryTimer)
            m_retryTimer->stop();
    } else if (m_retryTimer) {
        LUMO_LOG(kTag, 1) << "movie.isValid() == false ";
        // Stopping before starting restarts the interval and makes the new address replace an
        // earlier retry's target.
        m_retryTimer->stop();
        m_retryTimer->setProperty("uid", QVariant::fromValue<qulonglong>(uid));
        m_retryTimer->setProperty("index", QVariant::fromValue<quint32>(index));
        m_retryTimer->setProperty("url", url);
        m_retryTimer->start();
    }
    _tell(uid, index, url);
}

void LumoChannelAvatarLogo::_tell(uint64_t uid, uint32_t index, const QString& url) {
    LUMO_LOG(kTag, 1) << "_emitAvatar uid = " << uid << " index = " << index << " url = " << url
                      << " frames = " << m_frameCount << " totalTime = " << m_totalTime
                      << " firstFrame = " << m_firstFrame.left(64);
    // The uid is passed to pages as a qreal.
    emit avatarChanged(qreal(uid), index, url, m_firstFrame, m_frameCount, m_totalTime);
}
