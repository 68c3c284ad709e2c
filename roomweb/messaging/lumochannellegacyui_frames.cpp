// The legacy UI's frames: the emotion frame, the recent emoticons, the quick replies and
// the picture viewer.
#include <QFileInfo>
#include <QSize>
#include <QWidget>
#include <climits>

#include "client/channelwindow.h"
#include "gexfw/framewindow.h"
#include "gexfw/http.h"
#include "gexfw/settings.h"
#include "kzutility/appdatapath.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/pagefolders.h"
#include "roomweb/core/screenareas.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/sigslothelpers.h"
#include "roomweb/messaging/legacyuiformats.h"
#include "roomweb/messaging/lumochannellegacyui.h"
#include "roomweb/messaging/pictureroutes.h"

using lumo::legacyui::movedSaturated;
using lumo::legacyui::pageInt;

namespace {

// Log tags; kPictureKind also marks the downloader's tasks, so on_imageDownloadResult can tell
// picture results from other downloads.
const char kUiTag[] = "LumoChannelLegacyUI";
const char kEmotionTag[] = "Emotion";
const char kPictureKind[] = "showPictureView";
// Both the folder under the cache path for downloaded pictures and the HTTP manager's cache group.
const char kPictureCacheGroup[] = "channelpicture";
// The channel window's dialog code for the picture viewer, shown with pictureMap's map.
const int kPictureDialog = 5;
// The HTTP manager's cache policy for pictures.
const int kPictureCachePolicy = 3;

// The client's hosts whose pictures only its downloader may fetch, in its settings.
const char kPictureSettings[] = "misc";
// Keys under the misc settings; the defaults below serve when a key has no value.
const char kOutlinkPrefixTag[] = "misc/picture/outlinkFileHost";
const char kScreenshotPatternTag[] = "misc/picture/screenshotHostPattern";
const char kOutlinkPrefixDefault[] = "https://outlink.lumo.example/file/";
const char kScreenshotPatternDefault[] = "https?://screenshot[0-9]*\\.lumo\\.example/";

// The size assumed when the smile service has no emotion frame widget to measure.
const QSize kEmotionFrameSize(420, 300);

// Null for a missing window, so callers test one pointer.
QWidget* frameWidget(const comptr<ILumoChannelWindow>& window) {
    return window ? window->getChannelFrameWindow() : nullptr;
}

// A page's point in the frame widget, on the screen (every sum kept within int).
QPoint toScreen(QWidget* frame, int x, int y) {
    // The frame's origin on the screen plus the page's offset; movedSaturated adds them without
    // leaving the int range.
    return movedSaturated(frame->mapToGlobal(QPoint(0, 0)), x, y);
}

}  // namespace

// ---- Emotion frame ----

// The frame opens above the page's point, pulled left to end at the screen's right edge;
// without a point, above and left of the cursor.
void LumoChannelLegacyUI::showEmotionFrame(QVariantMap infos) {
    comptr<ILumoChannelSmile> smile = _smile();
    if (!smile)
        return;
    QWidget* emotionWidget = smile->emotionFrameWidget();
    const QSize size = emotionWidget ? emotionWidget->size() : kEmotionFrameSize;
    const QVariant pos = infos.value(QStringLiteral("pos"));
    QWidget* frame = frameWidget(_channelWindow());
    QPoint topLeft;
    // Only a "pos" map together with a channel frame places the frame by the page; anything else
    // falls back to the cursor.
    if (pos.type() == QVariant::Map && frame) {
        const QVariantMap point = pos.toMap();
        const QPoint at = toScreen(frame, pageInt(point.value(QStringLiteral("x"))),
                                   pageInt(point.value(QStringLiteral("y"))));
        // Worked: page point (100, 500) in a frame at (200, 100) is (300, 600) on screen; a
        // 300-high frame then starts at (300, 290), 10 px clear of the point.
        topLeft = movedSaturated(at, 0, -qint64(size.height()) - 10);
        const QRect screen = lumo::screenAreasAt(topLeft).screen;
        const qint64 screenEnd = qint64(screen.x()) + screen.width();
        // With a screen from 0 to 1920, a point at x 1700 would end at 2120, so x becomes 1920 −
        // 420 = 1500; a frame that fits keeps its x.
        if (screenEnd < qint64(topLeft.x()) + size.width())
            topLeft.setX(int(screenEnd - size.width()));
    } else {
        // E.g. cursor (800, 900) and height 300 give (780, 575): 20 px left of the cursor and 25
        // px clear above it.
        topLeft = movedSaturated(lumo::cursorPosition(), -20, -qint64(size.height()) - 25);
    }
    const QVariant page = infos.value(QStringLiteral("currentPage"));
    // A page value that is not a string is sent as an empty page name.
    const QString currentPage = page.type() == QVariant::String ? page.toString() : QString();
    LUMO_LOG(kUiTag, 1) << "currentPage = " << currentPage;
    // The JSON tells the frame whether the current sub-channel has a template, by a nonzero
    // template id.
    const bool hasTemplate = subChannelTemplateId(currentSubSid()) != 0;
    const QString json = lumo::legacyui::emotionFrameJson(infos, hasTemplate, topLeft, currentPage);
    LUMO_LOG(kUiTag, 1) << "fullType = " << json;
    smile->showEmotionFrame(0, json);
}

// The frame gets the page's map with the point above the page's icon; it is opened (or
// closed) in every case.
void LumoChannelLegacyUI::showRecentUsedEmotionFrame(QVariantMap infos) {
    comptr<ILumoChannelSmile> smile = _smile();
    if (!smile)
        return;
    // Without an "icon_pos" map the icon is taken at (0, 0).
    QPoint icon;
    const QVariant iconPos = infos.value(QStringLiteral("icon_pos"));
    if (iconPos.type() == QVariant::Map) {
        const QVariantMap point = iconPos.toMap();
        // Coordinates are read as unsigned, 0 when unreadable, and capped at INT_MAX to fit a
        // QPoint.
        const auto coordinate = [&point](const QString& key) {
            return int(qMin<uint32_t>(lumo::legacyui::pageUInt(point.value(key), 0), INT_MAX));
        };
        icon = QPoint(coordinate(QStringLiteral("x")), coordinate(QStringLiteral("y")));
    }
    // Without the channel frame the page's coordinates go on unmapped.
    if (QWidget* frame = frameWidget(_channelWindow()))
        icon = toScreen(frame, icon.x(), icon.y());
    QVariantMap map = infos;
    // The page's own "pos", if any, is overwritten with a point 130 px above the icon.
    map.insert(QStringLiteral("pos"), movedSaturated(icon, 0, -130));
    smile->showRecentUsedEmotionFrame(0, map);
    const QVariant close = infos.value(QStringLiteral("close"));
    // Only an explicit false keeps the frame open and waits for its close; a missing or non-bool
    // "close" counts as closing. UniqueConnection keeps repeated shows from connecting the slot
    // twice.
    if (close.type() == QVariant::Bool && !close.toBool()) {
        if (QObject* recent = smile->recentUsedEmotionFrame())
            connect(recent, SIGNAL(recentUsedEmotionClosed()), this,
                    SLOT(_on_recentUsedEmotionClosed()), Qt::UniqueConnection);
        LUMO_LOG(kEmotionTag, 1) << "show recent emotion";
    } else {
        LUMO_LOG(kEmotionTag, 1) << "close recent emotion";
    }
}

// Disconnecting here means only a later show with close false hears the next close; the page is
// told last.
void LumoChannelLegacyUI::_on_recentUsedEmotionClosed() {
    LUMO_LOG(kEmotionTag, 1) << "emit recentUsedEmotionClosed";
    _activateMainWindow(false);
    comptr<ILumoChannelSmile> smile = _smile();
    if (QObject* recent = smile ? smile->recentUsedEmotionFrame() : nullptr)
        disconnect(recent, SIGNAL(recentUsedEmotionClosed()), this,
                   SLOT(_on_recentUsedEmotionClosed()));
    emit recentUsedEmotionClosed();
}

// ---- Quick replies ----

void LumoChannelLegacyUI::showChatQuickReplyPFrame() {
    // An empty map has no x and y, so the frame opens by its own show(0).
    showChatQuickReplyPFrame2(QVariantMap());
}

void LumoChannelLegacyUI::showChatQuickReplyPFrame2(QVariantMap infos) {
    comptr<ILumoChannelWindow> window = _channelWindow();
    // The frame is made once and kept; its three signals are connected only at creation, so
    // repeated calls never connect them twice.
    if (!m_quickReplyFrame && window) {
        m_quickReplyFrame = window->createChatQuickReplyFrame(0);
        if (m_quickReplyFrame) {
            sigslotConnect(m_quickReplyFrame->replySelected(), this,
                           &LumoChannelLegacyUI::_onQuickReply);
            sigslotConnect(m_quickReplyFrame->ctrlEnterSendChanged(), this,
                           &LumoChannelLegacyUI::_onCtrlEnterSend);
            sigslotConnect(m_quickReplyFrame->enterSendChanged(), this,
                           &LumoChannelLegacyUI::_onEnterSend);
        }
    }
    // Nothing is shown when no frame could be made, e.g. without a channel window.
    if (!m_quickReplyFrame)
        return;
    // Both x and y are needed for a placed show; with them but without the channel frame nothing
    // is shown.
    if (infos.contains(QStringLiteral("x")) && infos.contains(QStringLiteral("y"))) {
        if (QWidget* frame = frameWidget(window))
            m_quickReplyFrame->showAt(toScreen(frame, pageInt(infos.value(QStringLiteral("x"))),
                                               pageInt(infos.value(QStringLiteral("y")))));
    } else {
        m_quickReplyFrame->show(0);
    }
}

void LumoChannelLegacyUI::showPrivateChatQuickReplyPFrame() {
    // Made once like the public frame, but no signals are connected to it.
    if (!m_privateQuickReplyFrame) {
        if (comptr<ILumoChannelWindow> window = _channelWindow())
            m_privateQuickReplyFrame = window->createPrivateChatQuickReplyFrame(0);
    }
    if (m_privateQuickReplyFrame)
        m_privateQuickReplyFrame->show(0);
}

void LumoChannelLegacyUI::_onQuickReply(QString text) {
    // Each of the frame's signals calls _activateMainWindow(true) before passing the value on to
    // the page.
    _activateMainWindow(true);
    emit chatQuickReplySignal(text);
}

void LumoChannelLegacyUI::_onCtrlEnterSend(bool val) {
    _activateMainWindow(true);
    emit ctrlEnterSendActionSignal(val);
}

void LumoChannelLegacyUI::_onEnterSend(bool val) {
    _activateMainWindow(true);
    emit enterSendActionSignal(val);
}

// ---- Pictures ----

void LumoChannelLegacyUI::_showPicture(const QString& imageKey, const QString& fileName) {
    // Without the channel window the picture is not shown.
    if (comptr<ILumoChannelWindow> window = _channelWindow())
        window->showDialog(kPictureDialog, lumo::legacyui::pictureMap(imageKey, fileName));
}

// The downloaded file is named by the address's digest, so no address can name another
// place; a local file is shown only from the client's own folders.
void LumoChannelLegacyUI::showPictureView(QString imageUrl) {
    namespace picture = lumo::picture;
    // The downloader may be missing; route is told so and picks another way.
    comptr<ILumoImageDownLoad> downloader =
        getComService<ILumoImageDownLoad>(lumo::service::kCommonComponentLevelService);
    const KZSettings settings{QLatin1String(kPictureSettings)};
    const QString cache = QString::fromStdWString(AppDataPath::GetCachePath());
    QStringList localRoots = lumo::pageFileFolders();
    // The cache folder is listed first among the folders a local file may come from.
    localRoots.prepend(cache);
    QString localFile;
    // route picks the way and, for a local file, writes its path into localFile.
    switch (picture::route(
        imageUrl, downloader.get() != nullptr,
        settings.tagValue(QLatin1String(kOutlinkPrefixTag), QLatin1String(kOutlinkPrefixDefault)),
        settings.tagValue(QLatin1String(kScreenshotPatternTag),
                          QLatin1String(kScreenshotPatternDefault)),
        localRoots, &localFile)) {
        case picture::Route::Download:
            // The file goes to the cache's channelpicture folder under downloadFileName's name;
            // the result arrives in on_imageDownloadResult.
            downloader->download(picture::taskId(imageUrl), QLatin1String(kPictureKind), imageUrl,
                                 lumo::joinPath({cache, QLatin1String(kPictureCacheGroup),
                                                 picture::downloadFileName(imageUrl)}),
                                 1);
            break;
        case picture::Route::HttpCache:
            // The answer comes back in _on_pictureDownload_done through the string-based slot.
            KZHttpManager::getCachedResponse(
                imageUrl, QLatin1String(kPictureCacheGroup), this,
                SLOT(_on_pictureDownload_done(bool)),
                static_cast<KZHttpRequest::KzHttpCachePolicy>(kPictureCachePolicy));
            break;
        case picture::Route::LocalFile:
            _showPicture(imageUrl, localFile);
            break;
        case picture::Route::Refused:
            LUMO_LOG(kUiTag, 1) << "showPictureView refused a picture outside the client's folders "
                                   "or of no web address: "
                                << imageUrl;
            break;
    }
}

void LumoChannelLegacyUI::_on_pictureDownload_done(bool b) {
    // The response is the sender; a failed fetch or a sender of another type shows nothing.
    auto* response = qobject_cast<KZHttpResponse*>(sender());
    if (b && response)
        _showPicture(response->getUrl(), response->cacheFileName());
}

void LumoChannelLegacyUI::on_imageDownloadResult(QString, QString strKind, QString strURL,
                                                 QString strImgFile, bool bSucc) {
    // The downloader reports every task here; only picture tasks whose file exists on disk are
    // shown.
    if (bSucc && strKind == QLatin1String(kPictureKind) && QFileInfo::exists(strImgFile))
        _showPicture(strURL, strImgFile);
}
