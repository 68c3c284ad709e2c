/*
 * Mirrors the skin of the client's channel window for web pages. The constructor starts a 50 ms
 * poll that waits for the channel service to offer a frame window. _start then filters that frame
 * for re-colouring, builds the first map, asks for the channel's skin and subscribes to channel
 * information changes. The skin arrives in three steps: a skin-information request, reading the
 * picture address from its JSON, and a cached download of the picture. The picture's cache file
 * feeds the next map build. Each build is kept for queryTheme, sent as themeChanged, and sets a
 * darker shade as the main browser's background.
 */
#include "roomweb/channel/lumochanneltheme.h"

#include <QByteArray>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QUrl>
#include <QUrlQuery>

#include "client/channelservice.h"
#include "client/channelwindow.h"
#include "gexfw/framewindow.h"
#include "gexfw/http.h"
#include "gexfw/theme.h"
#include "kzutility/json.h"
#include "roomweb/channel/channelwebhosts.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/sigslothelpers.h"

namespace {

constexpr char kTag[] = "ChannelTheme";
// The poll interval in milliseconds: 50 gives about twenty checks a second until the frame exists.
constexpr int kWindowPollMs = 50;

// The palette's names with the client theme's colour types.
constexpr struct {
    const char* name;
    int type;
} kPalette[] = {
    {"InvalidColor", 0}, {"MoreLightColor", 1}, {"MidLightColor", 2}, {"LightColor", 3},
    {"BaseColor", 5},    {"DarkColor", 7},      {"MidDarkColor", 8},  {"MoreDarkColor", 9},
};

// Splits a packed 0xAARRGGBB value; 0x80FF0000 gives red 255, green 0, blue 0 and alpha 128.
QColor fromArgb(quint32 argb) {
    return QColor(int((argb >> 16) & 0xff), int((argb >> 8) & 0xff), int(argb & 0xff),
                  int(argb >> 24));
}

// Sid 42 gives the data service origin followed by "/info.php?sids=42", fully percent-encoded.
QString skinInfoUrl(uint32_t sid) {
    QUrl url(lumo::channelWebOrigin(lumo::ChannelWebService::Data) + QStringLiteral("/info.php"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sids"), QString::number(sid));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

}  // namespace

namespace lumo {

// Opaque red gives "R=255&G=0&B=0&A=255", the form pages read for every colour in the map.
QString themeColorText(const QColor& color) {
    return QStringLiteral("R=%1&G=%2&B=%3&A=%4")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Every failed check returns an empty string. The decoded text is used only for the log lines.
QString readSkinImageUrl(const QByteArray& body) {
    const QString text = QString::fromUtf8(body);
    KZJsonDocument doc;
    if (!doc.loadFromData(body)) {
        LUMO_LOG(kTag, 1) << "Error,failed to load channel skin info,json=" << text;
        return QString();
    }
    const KZJsonObject root = doc.rootObject();
    // The root must be a non-empty object, not an array.
    if (!root.isValid() || root.isArray())
        return QString();
    if (root.childCount() == 0) {
        LUMO_LOG(kTag, 1) << "Error,invalidate data,json=" << text;
        return QString();
    }
    // Only the first channel entry is read, even when the answer holds several.
    const KZJsonObject skin = root.child(0).child(L"channelSkin");
    if (!skin.isValid() || skin.isArray()) {
        LUMO_LOG(kTag, 1) << "Error,failed to get data of \"skin\",json=" << text;
        return QString();
    }
    const QString url = QString::fromStdWString(skin.get(L"imageURL"));
    if (url.isEmpty())
        LUMO_LOG(kTag, 1) << "Error,invalidate data,imageURL is empty,json=" << text;
    return url;
}

}  // namespace lumo

// There is no QObject parent, so the channel's shared pointer decides this object's lifetime.
LumoChannelTheme::LumoChannelTheme(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelTheme", Reach::DynamicProperty, Parent::None) {
    m_windowPollTimer.setInterval(kWindowPollMs);
    connect(&m_windowPollTimer, &QTimer::timeout, this,
            &LumoChannelTheme::on_timeChannelWindowCreated);
    m_windowPollTimer.start();
    LUMO_LOG(kTag, 1) << "construct";
}

LumoChannelTheme::~LumoChannelTheme() {
    // The QPointer is null once the frame is destroyed, so a frame that went first is not touched.
    if (m_frame)
        m_frame->removeEventFilter(this);
}

QVariantMap LumoChannelTheme::queryTheme() {
    return m_lastTheme;
}

void LumoChannelTheme::asynQueryTheme() {
    emit themeChanged(m_lastTheme);
}

bool LumoChannelTheme::eventFilter(QObject* watched, QEvent* event) {
    if (watched && watched == m_frame.data() && event->type() == GexColorizeEvent::EventType)
        lumo::guarded("LumoChannelTheme::eventFilter", [&] { _emitTheme(); });
    // Returning false lets the frame handle every event as well, including the re-colouring.
    return false;
}

// The poll goes on while the client has no channel frame to show yet: a frame that
// appears late still gets the filter and the first map.
void LumoChannelTheme::on_timeChannelWindowCreated() {
    lumo::guarded("LumoChannelTheme::on_timeChannelWindowCreated", [&] {
        comptr<ILumoChannelWindow> window =
            getServiceInterface<ILumoChannelWindow>(comRoot(), lumo::service::kChannelService);
        if (!window)
            return;
        GexFrameWindow* frame = window->getChannelFrameWindow();
        if (!frame)
            return;
        // The timer stops before _start runs, so no later tick starts a second time.
        m_windowPollTimer.stop();
        _start();
    });
}

void LumoChannelTheme::_start() {
    comptr<ILumoChannelWindow> window =
        getServiceInterface<ILumoChannelWindow>(comRoot(), lumo::service::kChannelService);
    GexFrameWindow* frame = window ? window->getChannelFrameWindow() : nullptr;
    if (frame) {
        // Only one frame carries this filter: a previous one is released first.
        if (m_frame)
            m_frame->removeEventFilter(this);
        m_frame = frame;
        frame->installEventFilter(this);
    }
    // The map is built before the skin request so pages get the client's decoration at once; the
    // skin replaces it later.
    _emitTheme();
    _requestSkin();
    _initXSignals();
}

void LumoChannelTheme::_initXSignals() {
    comptr<ILumoChannelInfomation> info =
        getServiceInterface<ILumoChannelInfomation>(comRoot(), lumo::service::kChannelService);
    if (!info) {
        LUMO_LOG(kTag, 1) << "!info";
        return;
    }
    sigslotConnect(info->channelInfoChanged(), this, &LumoChannelTheme::_onChannelInfoChanged);
}

void LumoChannelTheme::_onChannelInfoChanged(int kind, IPropBagList*, IUnk*) {
    lumo::guarded("LumoChannelTheme::_onChannelInfoChanged", [&] {
        // Only this kind of change retries the skin request; _requestSkin's guards still apply.
        if (kind == 2)
            _requestSkin();
    });
}

// Outside a channel (id 0) there is no skin to ask for: the request waits for a later
// change of the channel's information, as does one that failed.
void LumoChannelTheme::_requestSkin() {
    // No new request is made while one is in flight, or once an answer was read, even an answer
    // without an address, or once a picture file is known.
    if (!m_skinImageFile.isEmpty() || m_skinInfoReceived || m_skinInfoRequested)
        return;
    comptr<ILumoChannelInfomation> info =
        getServiceInterface<ILumoChannelInfomation>(comRoot(), lumo::service::kChannelService);
    const uint32_t sid = info ? info->getSid() : 0;
    if (sid == 0)
        return;
    // Set before the call so overlapping triggers send only one request.
    m_skinInfoRequested = true;
    KZHttpManager::getNocachedResponse(skinInfoUrl(sid), QStringLiteral("ChannelSkin"), this,
                                       SLOT(on_httpGetSkinInfoDone(bool)));
}

void LumoChannelTheme::on_httpGetSkinInfoDone(bool sucess) {
    lumo::guarded("LumoChannelTheme::on_httpGetSkinInfoDone", [&] {
        auto* response = qobject_cast<KZHttpResponse*>(sender());
        if (!sucess || !response) {
            LUMO_LOG(kTag, 1) << "Error,failed to get channel skin info.";
            // Clearing the flag lets the next channel information change try again.
            m_skinInfoRequested = false;
            return;
        }
        // Marked before parsing, so an answer without a usable address also ends the skin
        // requests.
        m_skinInfoReceived = true;
        m_skinImageUrl = lumo::readSkinImageUrl(response->readAll());
        if (m_skinImageUrl.isEmpty())
            return;
        // The picture is fetched through the cache; its cache file name is what _emitTheme loads.
        KZHttpManager::getCachedResponse(m_skinImageUrl, QStringLiteral("ChannelSkin"), this,
                                         SLOT(on_httpGetSkinImageDone(bool)),
                                         KZHttpRequest::KzHttpCachePolicy(1));
    });
}

void LumoChannelTheme::on_httpGetSkinImageDone(bool sucess) {
    lumo::guarded("LumoChannelTheme::on_httpGetSkinImageDone", [&] {
        auto* response = qobject_cast<KZHttpResponse*>(sender());
        if (!response)
            return;
        if (!sucess) {
            LUMO_LOG(kTag, 1) << "Error,failed to get channel skin image,url="
                              << response->getUrl();
            return;
        }
        m_skinImageFile = response->cacheFileName();
        _emitTheme();
    });
}

void LumoChannelTheme::_emitTheme() {
    // These are the client's decoration picture and colour; a loaded skin file replaces both, and
    // its colour comes from the picture.
    QPixmap picture = GexTheme::decorationImage();
    QColor color = GexTheme::decorationBackgroundColor();
    QPixmap skin;
    if (!m_skinImageFile.isEmpty() && skin.load(m_skinImageFile)) {
        color = calculatePerceptualBodyColor(skin.toImage());
        picture = skin;
    }
    QVariantMap palette;
    for (const auto& entry : kPalette)
        palette.insert(QLatin1String(entry.name),
                       lumo::themeColorText(fromArgb(GexTheme::getColor(entry.type))));
    QVariantMap map;
    // "official" and the address turn on as soon as an address is read, before the picture is
    // downloaded. Until then, width and height still come from the decoration picture.
    map.insert(QStringLiteral("official"), !m_skinImageUrl.isEmpty());
    map.insert(QStringLiteral("themeType"), GexTheme::themeStyle());
    map.insert(QStringLiteral("backgroundImage"),
               !m_skinImageUrl.isEmpty()
                   ? m_skinImageUrl
                   : QStringLiteral("data:image/png;base64,") + _encoded(picture));
    map.insert(QStringLiteral("backgroundColor"), lumo::themeColorText(color));
    map.insert(QStringLiteral("width"), picture.width());
    map.insert(QStringLiteral("height"), picture.height());
    map.insert(QStringLiteral("color"), palette);
    m_lastTheme = map;
    emit themeChanged(map);

    // The browser shows a much darker shade of the colour behind the page.
    QColor dark = color;
    // Each channel is scaled to 8 % and truncated; (200, 100, 50) becomes (16, 8, 4). Alpha is
    // kept.
    dark.setRed(int(color.red() * 0.08));
    dark.setGreen(int(color.green() * 0.08));
    dark.setBlue(int(color.blue() * 0.08));
    if (lumo::AppContext* app = lumo::AppContext::current())
        app->setBrowserBackgroundColor(dark);
}

QString LumoChannelTheme::_encoded(const QPixmap& picture) {
    // The PNG is encoded again only when a different pixmap arrives, identified by its cache key.
    // Rebuilds with the same decoration reuse the stored text.
    if (picture.cacheKey() != m_encodedKey || m_encoded.isEmpty()) {
        m_encodedKey = picture.cacheKey();
        m_encoded = lumoutils::pixmapToBase64(picture);
    }
    return m_encoded;
}
