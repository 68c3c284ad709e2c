/*
 * Reads upload replies, finds the local file of a web picture, and stores download answers.
 * WebImageProvider::load prefers the module's own cache file and otherwise falls back to the HTTP
 * manager's "webimage" cache. ImageFactory keeps one provider under key 0 and a map from address
 * to target file, which on_downloadDone consults before emitting imageDone with the saved path or
 * an empty one. Both ImageFactory::on_uploadResponse and FriendModlue's upload slot pass their
 * reply through readUploadReply.
 */
#include "roomweb/friend/logic/imagefactory.h"

#include <QFileInfo>
#include <QPixmap>

#include "gexfw/http.h"
#include "gexfw/resourceloader.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/transferformats.h"
#include "roomweb/friend/constant/friendlog.h"
#include "roomweb/friend/logic/imagecachehelper.h"

namespace logic {

using mf::kFriendTag;

QString readUploadReply(KZHttpResponse& response, quint32 id, bool succ, const char* function) {
    // Each call makes a fresh LogRecord, so every entry carries the caller's function name rather
    // than this helper's.
    const auto line = [function] {
        return LogRecord(kFriendTag, 1, __FILE__, __LINE__, function, moduleLog());
    };
    line() << "id=" << id << ", succ=" << succ;
    const QByteArray data = response.readAll();
    line() << "data.data()=" << data.toStdString();
    QString url;
    // A failed upload skips parsing, and the returned address stays empty.
    if (succ) {
        bool parsed = false;
        url = lumo::uploadReplyUrl(data, parsed);
        if (!parsed)
            line() << QStringLiteral("图片上次返回参数无效: ");
    }
    line() << "id=" << id << ", url=" << url;
    return url;
}

// The framework's cache is asked for the address itself, so that it names the file it
// keeps the address's answer in.
void WebImageProvider::load(QImage& out, const QMap<int, QVariant>& args) {
    QString path = args.value(kUrlKey).toString();
    // Only http and https addresses are redirected to a cache; any other text is loaded as a local
    // path.
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"))) {
        const QString url = path;
        path = ImageCacheHelper::cacheFilePath(url, false);
        // Fallback path: the manager's cache root, then "webimage", then the file name the manager
        // gives for the address.
        if (!QFileInfo::exists(path))
            path = lumo::joinPath({KZHttpManager::getCacheRootPath(), QStringLiteral("webimage"),
                                   KZHttpManager::getUrlCacheFile(url)});
    }
    out = GexResourceLoader::loadImage(path).toImage();
}

ImageFactory::ImageFactory() {
    // Key 0 is the only provider, so provider() returns null for every other key.
    m_providers.emplace(0, std::make_unique<WebImageProvider>());
}

ImageFactory::~ImageFactory() = default;

void ImageFactory::addPendingDownload(const QString& url, const QString& localFile) {
    // A second note for the same address replaces the first, so the latest target wins.
    m_pendingDownloads[url] = localFile;
}

WebImageProvider* ImageFactory::provider(int key) const {
    const auto it = m_providers.find(key);
    return it == m_providers.end() ? nullptr : it->second.get();
}

// A stored answer keeps its entry: a later answer for the address is stored there again.
void ImageFactory::on_downloadDone(bool successed) {
    lumo::guarded("ImageFactory::on_downloadDone", [&] {
        auto* response = qobject_cast<KZHttpResponse*>(sender());
        if (!response)
            return;
        const QString url = response->getUrl();
        if (successed) {
            const QByteArray body = response->readAll();
            const auto pending = m_pendingDownloads.find(url);
            // With no note for the address, or an empty body, no signal is emitted and the map is
            // left as it was.
            if (pending != m_pendingDownloads.end() && !body.isEmpty())
                emit imageDone(url, ImageCacheHelper::saveCacheFile(body, url, pending->second));
        } else {
            // A failure drops the note, so a retry needs a new addPendingDownload call; erasing an
            // absent address does nothing.
            m_pendingDownloads.erase(url);
            emit imageDone(url, QString());
        }
        LUMO_LOG(kFriendTag, 1) << "GlobalImages downDoned:  url= " << url
                                << ", successed=" << successed;
    });
}

void ImageFactory::on_uploadResponse(bool succ) {
    lumo::guarded("ImageFactory::on_uploadResponse", [&] {
        auto* response = qobject_cast<KZHttpResponse*>(sender());
        if (!response)
            return;
        // A response without the "id" property reads as 0; FriendModlue's slot falls back to
        // m_uploadInCall in that case instead.
        const quint32 id = response->property("id").toUInt();
        emit imgUplaodDone(id, readUploadReply(*response, id, succ, __PRETTY_FUNCTION__));
    });
}

}  // namespace logic
