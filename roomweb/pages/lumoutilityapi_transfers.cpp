// The Utility object's downloads and image saving, uploads, screen captures and image
// processing.
//
// Requests go through the client's HTTP manager, which may answer inside the call that
// makes a request. What an answer needs (the URL asked for, the page's file name, the
// upload's id) therefore travels twice: as a dynamic property of the response, set when
// the manager returns it, and in m_requestInCall for an answer that comes before that.
//
// Every future handed out is started when made and always ends: waiting downloads end
// with "" and a pending capture with "Canceled" when the object goes.
#include <windows.h>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QRect>
#include <utility>
#include <vector>

#include "client/channelwindow.h"
#include "client/imageservices.h"
#include "gexfw/drawutil.h"
#include "gexfw/framewindow.h"
#include "gexfw/http.h"
#include "kzutility/ufile.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/capturefiles.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/screenareas.h"
#include "roomweb/core/transferformats.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/messaging/lumochannelmessageutility.h"
#include "roomweb/pages/lumoutilityapi.h"
#include "roomweb/pages/lumoutilityapi_p.h"

using namespace utility_detail;

namespace {

// The log tag of uploads and silent captures.
constexpr char kTransferTag[] = "RazaRuzizid";

constexpr auto kCachePolicy = static_cast<KZHttpRequest::KzHttpCachePolicy>(3);
// Files of up to this many bytes are uploaded.
constexpr qint64 kMaxUploadSize = 0x4FFFFF;

// The dynamic properties of the responses.
constexpr char kRequestedUrl[] = "lumoRequestedUrl";
constexpr char kFileName[] = "fileName";
constexpr char kUploadId[] = "id";

// The capture tool's signals with the slots they reach here.
const char* const kCaptureSignals[][2] = {
    {SIGNAL(screenCaptureSuccess()), SLOT(on_screenCaptureSuccess())},
    {SIGNAL(screenCaptureFailed()), SLOT(on_screenCaptureFailed())},
    {SIGNAL(screenCaptureCancel()), SLOT(on_screenCaptureCancel())},
};

// Uploads count for the process. GUI thread only.
quint32 nextUploadId() {
    static quint32 uploadCounter = 0;
    return lumo::nextUploadId(uploadCounter);
}

// The client's local time.
QDateTime localNow() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return QDateTime(QDate(t.wYear, t.wMonth, t.wDay),
                     QTime(t.wHour, t.wMinute, t.wSecond, t.wMilliseconds));
}

// "quarn2_<own uid>_<tick count>", then "." and the suffix when one is given.
QString defaultStoredName(const QString* suffix) {
    QString name = QStringLiteral("quarn2_%1_%2").arg(currentMyUid()).arg(GetTickCount());
    if (suffix)
        name += QLatin1Char('.') + *suffix;
    return name;
}

// Holds a critical section for a scope; its owner may enter it again meanwhile.
class Entered {
public:
    explicit Entered(CRITICAL_SECTION* section) : m_section(section) {
        EnterCriticalSection(m_section);
    }
    ~Entered() { LeaveCriticalSection(m_section); }
    Entered(const Entered&) = delete;
    Entered& operator=(const Entered&) = delete;

private:
    CRITICAL_SECTION* m_section;
};

void endWithResult(QFutureInterface<QString> promise, const QString& result) {
    promise.reportResult(result);
    promise.reportFinished();
}

// The client's save dialog for a local picture, above the channel's frame.
void saveLocalImage(const QString& path, const QString& fileName) {
    auto channelWindow = clientInterface<ILumoChannelWindow>(lumo::service::kChannelService);
    QWidget* parent = channelWindow ? channelWindow->getChannelFrameWindow() : nullptr;
    const QString name =
        fileName.isEmpty() ? localNow().toString(QStringLiteral("yyyyMMddHHmmss")) : fileName;
    if (auto saver = clientInterface<ILumoUtilityEx>(lumo::service::kCommonService))
        saver->saveImageAs(path, parent, QString(), name);
}

void disconnectCapture(ILumoScreenCapture* capture, QObject* receiver) {
    for (const auto& [signal, slot] : kCaptureSignals)
        capture->disconnectSignal(signal, receiver, slot);
}

// The result of a picture member that failed: "code" stays -1, "msg" says why.
QVariantMap failed(QVariantMap result, const char* message) {
    result[QStringLiteral("msg")] = QString::fromLatin1(message);
    return result;
}

// The picture of a local file, its format told by the content.
QPixmap readPicture(const QString& file) {
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    return QPixmap::fromImage(reader.read());
}

}  // namespace

// ---- Requests -------------------------------------------------------------------------

KZHttpResponse* LumoUtilityApi::_requestHttp(const QVariantMap& values,
                                             const std::function<KZHttpResponse*()>& call) {
    // A request made while an answer is handled keeps the outer request's values.
    QVariantMap outer = std::exchange(m_requestInCall, values);
    KZHttpResponse* response = nullptr;
    try {
        response = call();
    } catch (...) {
        m_requestInCall = std::move(outer);
        throw;
    }
    m_requestInCall = std::move(outer);
    if (response) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            response->setProperty(it.key().toLatin1().constData(), it.value());
    }
    return response;
}

QVariant LumoUtilityApi::_responseValue(const QObject* response, const char* name) const {
    const QVariant value = response->property(name);
    return value.isValid() ? value : m_requestInCall.value(QString::fromLatin1(name));
}

// ---- Downloads and image saving -------------------------------------------------------

QFuture<QString> LumoUtilityApi::downloadFile(QString url) {
    QFutureInterface<QString> promise;
    promise.reportStarted();
    const QFuture<QString> future = promise.future();
    Entered lock(m_pendingDownloadsLock.get());
    m_pendingDownloads.emplace(url, promise);
    _requestHttp({{QString::fromLatin1(kRequestedUrl), url}}, [&] {
        return KZHttpManager::getCachedResponse(url, QStringLiteral("quarn2downloadfile"), this,
                                                SLOT(_on_downloadDone(bool)), kCachePolicy);
    });
    return future;
}

// The waiters of the URL asked for end, in the order they came; an answer whose request
// nobody waits for any more answers those of the URL it came from (a redirect's end).
void LumoUtilityApi::_on_downloadDone(bool succeed) {
    lumo::guarded("LumoUtilityApi::_on_downloadDone", [&] {
        Entered lock(m_pendingDownloadsLock.get());
        auto* response = qobject_cast<KZHttpResponse*>(sender());
        if (!response)
            return;
        const QString file = succeed ? response->cacheFileName() : QString();
        QString url = _responseValue(response, kRequestedUrl).toString();
        if (m_pendingDownloads.count(url) == 0)
            url = response->getUrl();
        const auto range = m_pendingDownloads.equal_range(url);
        std::vector<QFutureInterface<QString>> waiting;
        for (auto it = range.first; it != range.second; ++it)
            waiting.push_back(it->second);
        m_pendingDownloads.erase(range.first, range.second);
        for (QFutureInterface<QString>& promise : waiting)
            endWithResult(promise, file);
    });
}

void LumoUtilityApi::saveAsImage(QString fromPath, QString fileName) {
    if (fromPath.startsWith(QLatin1String("http:")) ||
        fromPath.startsWith(QLatin1String("https:"))) {
        _requestHttp({{QString::fromLatin1(kFileName), fileName}}, [&] {
            return KZHttpManager::getCachedResponse(fromPath, QStringLiteral("channelpicture"),
                                                    this, SLOT(_on_saveAsImgDownload_done(bool)),
                                                    kCachePolicy);
        });
        return;
    }
    saveLocalImage(fromPath, fileName);
}

void LumoUtilityApi::_on_saveAsImgDownload_done(bool succeed) {
    lumo::guarded("LumoUtilityApi::_on_saveAsImgDownload_done", [&] {
        auto* response = qobject_cast<KZHttpResponse*>(sender());
        if (!succeed || !response)
            return;
        saveLocalImage(response->cacheFileName(), _responseValue(response, kFileName).toString());
    });
}

// ---- Uploads --------------------------------------------------------------------------

quint32 LumoUtilityApi::uploadFile(QString filePath, QString saveFileName, QString bucket) {
    LUMO_LOG(kTransferTag, 1) << "filePath=" << filePath << ", saveFileName=" << saveFileName
                              << ", bucket=" << bucket;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        LUMO_LOG(kTransferTag, 1) << "open file fail, path=" << filePath;
        return 0;
    }
    // A file that grows after its size was read is still cut at one byte over the limit.
    QByteArray content;
    if (file.size() <= kMaxUploadSize)
        content = file.read(kMaxUploadSize + 1);
    if (file.size() > kMaxUploadSize || content.size() > kMaxUploadSize) {
        LUMO_LOG(kTransferTag, 1) << "file size is too large, path=" << filePath
                                  << ", size=" << qMax<qint64>(file.size(), content.size());
        return 0;
    }
    if (content.isEmpty())
        return 0;
    const QString suffix = QFileInfo(filePath).suffix();
    const QString name = saveFileName.isEmpty() ? defaultStoredName(&suffix) : saveFileName;
    return sendUploadRequest(content, name, bucket);
}

// A line break, a quote or the boundary in a text of the form would let the page add
// headers or parts of its own, and the boundary inside the file would make the server cut
// it there: the name loses line breaks and quotes, such a bucket or file is not sent.
quint32 LumoUtilityApi::sendUploadRequest(const QByteArray& content, const QString& name,
                                          const QString& bucket) {
    if (bucket.isEmpty())
        return 0;
    if (!lumo::isUploadBucketAccepted(bucket)) {
        LUMO_LOG(kTransferTag, 1) << "bucket refused, bucket=" << bucket;
        return 0;
    }
    if (!lumo::isUploadContentAccepted(content)) {
        LUMO_LOG(kTransferTag, 1) << "content holds the form boundary, name=" << name;
        return 0;
    }
    QString stored = lumo::cleanStoredName(name);
    if (stored.isEmpty())
        stored = defaultStoredName(nullptr);

    const quint32 id = nextUploadId();
    const quint64 uid = currentMyUid();
    std::unique_ptr<KZHttpRequest> request = lumo::uploadRequest(
        false, lumo::uploadForm(bucket, uid, stored, content, "application/octet-stream"));
    _requestHttp({{QString::fromLatin1(kUploadId), QVariant::fromValue<quint32>(id)}}, [&] {
        return KZHttpManager::get(request.release(), this, SLOT(on_uploadResponse(bool)));
    });
    return id;
}

void LumoUtilityApi::on_uploadResponse(bool succ) {
    lumo::guarded("LumoUtilityApi::on_uploadResponse", [&] {
        auto* response = qobject_cast<KZHttpResponse*>(sender());
        if (!response)
            return;
        const quint32 id = _responseValue(response, kUploadId).toUInt();
        LUMO_LOG(kTransferTag, 1) << "id=" << id << ", succ=" << succ;
        const QByteArray body = response->readAll();
        LUMO_LOG(kTransferTag, 1) << std::string(body.constData(), size_t(body.size()));
        QString url;
        if (succ) {
            bool parsed = false;
            url = lumo::uploadReplyUrl(body, parsed);
            if (!parsed)
                LUMO_LOG(kTransferTag, 1) << QStringLiteral("图片上次返回参数无效: ");
        }
        LUMO_LOG(kTransferTag, 1) << "id=" << id << ", url=" << url;
        emit imgUplaodDone(id, url);
    });
}

QVariantMap LumoUtilityApi::uploadImage(QVariantMap imageParam) {
    auto chatImages = clientInterface<ILumoChannelUserChatImage>(lumo::service::kChannelService);
    if (!chatImages)
        return {};
    std::wstring url;
    std::wstring file;
    const auto stored = [&] {
        return QVariantMap{{QStringLiteral("file"), QString::fromStdWString(file)},
                           {QStringLiteral("url"), QString::fromStdWString(url)}};
    };
    const QVariant path = imageParam.value(QStringLiteral("filePath"));
    if (path.isValid() && QFile::exists(path.toString()) &&
        chatImages->imageFromFile(path.toString().toStdWString(), url, file) == 0)
        return stored();
    const QVariant data = imageParam.value(QStringLiteral("fileData"));
    QByteArray bytes;
    if (data.isValid() && lumo::dataUrlBytes(data.toString(), bytes) &&
        chatImages->imageFromBytes(bytes.toStdString(), url, file) == 0)
        return stored();
    return {};
}

// ---- Screen captures ------------------------------------------------------------------

QString LumoUtilityApi::_capturePath(const QString& savePath, QString& target) {
    const QString cache = lumo::captureCacheFolder(appDataPathFromWindowsApi(this));
    const QString captureFolder =
        cache.isEmpty() ? QString() : lumo::joinPath({cache, QStringLiteral("capture")});
    return lumo::capturePath(
        savePath, captureFolder,
        localNow().toString(QStringLiteral("yyyy-MM-dd-hh.mm.ss")) + QStringLiteral(".jpg"),
        target);
}

QVariantMap LumoUtilityApi::screenCapture(QString savePath) {
    const QRect screen = lumo::screenAreasAt(lumo::cursorPosition()).screen;
    QString target;
    const QString path = _capturePath(savePath, target);
    LUMO_LOG(kTransferTag, 1) << "path=" << path;
    if (target.isEmpty())
        return lumo::refusedCapture(path);
    return lumo::capturedAs(
        saveCaptureAsJpeg(
            lumo::grabDesktop(screen.x(), screen.y(), screen.width(), screen.height()), target, -1),
        path);
}

QVariantMap LumoUtilityApi::areaCapture(int x, int y, int width, int height, QString savePath) {
    QString target;
    const QString path = _capturePath(savePath, target);
    LUMO_LOG(kTransferTag, 1) << "path=" << path;
    if (target.isEmpty())
        return lumo::refusedCapture(path);
    return lumo::capturedAs(saveCaptureAsJpeg(lumo::grabDesktop(x, y, width, height), target, -1),
                            path);
}

QVariantMap LumoUtilityApi::areaCapture2(int x, int y, int width, int height) {
    const QPixmap picture = lumo::grabDesktop(x, y, width, height);
    QString image;
    if (!picture.isNull()) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG");
        image = QString::fromLatin1(jpeg.toBase64());
    }
    return {{QStringLiteral("ret"), !picture.isNull()}, {QStringLiteral("image"), image}};
}

QFuture<QString> LumoUtilityApi::captureScreen() {
    QFutureInterface<QString> promise;
    promise.reportStarted();
    const QFuture<QString> future = promise.future();
    _finishCapture(QStringLiteral("Canceled"));
    auto capture = clientInterface<ILumoScreenCapture>(lumo::service::kCommonService);
    if (!capture) {
        promise.reportFinished();
        return future;
    }
    disconnectCapture(capture.get(), this);
    for (const auto& [signal, slot] : kCaptureSignals)
        capture->connectSignal(signal, this, slot, Qt::UniqueConnection);
    // Stored before the tool starts, which may end at once.
    m_pendingCapture = promise;
    capture->startCapture();
    return future;
}

void LumoUtilityApi::_finishCapture(const QString& result) {
    if (!m_pendingCapture.isRunning())
        return;
    endWithResult(std::exchange(m_pendingCapture, QFutureInterface<QString>()), result);
}

void LumoUtilityApi::on_screenCaptureSuccess() {
    lumo::guarded("LumoUtilityApi::on_screenCaptureSuccess", [&] {
        auto capture = clientInterface<ILumoScreenCapture>(lumo::service::kCommonService);
        if (!capture) {
            _finishCapture(QStringLiteral("Failed"));
            return;
        }
        QString path;
        capture->capturedFile(path);
        disconnectCapture(capture.get(), this);
        _finishCapture(path);
        LUMO_LOG(kTag, 1) << "path: " << path;
    });
}

void LumoUtilityApi::on_screenCaptureFailed() {
    lumo::guarded("LumoUtilityApi::on_screenCaptureFailed", [&] {
        LUMO_LOG(kTag, 1);
        if (auto capture = clientInterface<ILumoScreenCapture>(lumo::service::kCommonService))
            disconnectCapture(capture.get(), this);
        _finishCapture(QStringLiteral("Failed"));
    });
}

void LumoUtilityApi::on_screenCaptureCancel() {
    lumo::guarded("LumoUtilityApi::on_screenCaptureCancel", [&] {
        LUMO_LOG(kTag, 1);
        auto capture = clientInterface<ILumoScreenCapture>(lumo::service::kCommonService);
        if (!capture) {
            _finishCapture(QStringLiteral("Failed"));
            return;
        }
        disconnectCapture(capture.get(), this);
        _finishCapture(QStringLiteral("Canceled"));
    });
}

void LumoUtilityApi::_endTransfers() {
    std::multimap<QString, QFutureInterface<QString>> downloads;
    {
        Entered lock(m_pendingDownloadsLock.get());
        downloads.swap(m_pendingDownloads);
    }
    for (auto& [url, promise] : downloads)
        endWithResult(promise, QString());
    _finishCapture(QStringLiteral("Canceled"));
}

// ---- Image processing -----------------------------------------------------------------

// The pieces are the columns 0 to L - 1, L + 1 to W - R - 2 and W - R to W - 1 over the
// whole height: the column after the left piece and the one before the right piece, the
// markers' columns, belong to none.
QVariantMap LumoUtilityApi::lmrFormatNinePatchsImgProcess(QString localImgFile) {
    QVariantMap result{{QStringLiteral("code"), -1}};
    const QPixmap picture = readPicture(localImgFile);
    if (picture.isNull())
        return failed(result, "open img error");
    const bool ninePatch = GexDrawUtil::isNinePatchsPixmap(picture, 0);
    result[QStringLiteral("isNinePatchsImg")] = ninePatch;
    if (ninePatch) {
        const QMargins margins = GexDrawUtil::calcPixmapMargins(picture);
        const qint64 left = margins.left();
        const qint64 right = margins.right();
        const qint64 width = picture.width();
        const qint64 height = picture.height();
        if (left < 1 || right < 1 || height < 1 || width - left - right - 2 < 1)
            return failed(result, "margins error");
        const QString leftFile = localImgFile + QStringLiteral("_left.png");
        const QString midFile = localImgFile + QStringLiteral("_mid.png");
        const QString rightFile = localImgFile + QStringLiteral("_right.png");
        // Every piece is written, also after one failed.
        bool saved = picture.copy(0, 0, int(left), int(height)).save(leftFile);
        saved = picture.copy(int(left + 1), 0, int(width - left - right - 2), int(height))
                    .save(midFile) &&
                saved;
        saved =
            picture.copy(int(width - right), 0, int(right), int(height)).save(rightFile) && saved;
        if (!saved)
            return failed(result, "save img error");
        result[QStringLiteral("file")] = QVariantMap{{QStringLiteral("left"), leftFile},
                                                     {QStringLiteral("mid"), midFile},
                                                     {QStringLiteral("right"), rightFile}};
    }
    result[QStringLiteral("code")] = 0;
    return result;
}

QVariantMap LumoUtilityApi::processPic10(QString localImgFile) {
    QVariantMap result{{QStringLiteral("code"), -1}};
    const QPixmap picture = readPicture(localImgFile);
    if (picture.isNull())
        return failed(result, "open img error");
    const int half = picture.width() / 2;
    if (half <= 1 || picture.height() <= 0)
        return failed(result, "img empty");
    const QString path = localImgFile + QStringLiteral("_left.png");
    if (!picture.copy(0, 0, half - 1, picture.height()).save(path))
        return failed(result, "save img error");
    result[QStringLiteral("file")] = path;
    result[QStringLiteral("code")] = 0;
    return result;
}

// A picture handed over as data goes through a temporary file, deleted once the message
// utility has copied what it made.
QVariantMap LumoUtilityApi::makeWaterMarkImage(QVariantMap imageParam) {
    LumoChannelMessageUtility utility(nullptr);
    QString shrinkFile;
    QString file;
    const auto prepared = [&] {
        return QVariantMap{{QStringLiteral("file"), file},
                           {QStringLiteral("shrinkFile"), shrinkFile}};
    };
    const QVariant path = imageParam.value(QStringLiteral("filePath"));
    if (path.isValid() && QFile::exists(path.toString()) &&
        utility.readImageAsPng(path.toString(), shrinkFile, file))
        return prepared();
    const QVariant data = imageParam.value(QStringLiteral("fileData"));
    QByteArray bytes;
    if (!data.isValid() || !lumo::dataUrlBytes(data.toString(), bytes))
        return {};
    const QString temp = QString::fromStdWString(kzutility::ufile::GetLumoTempFile());
    if (temp.isEmpty())
        return {};
    {
        QFile out(temp);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
    const bool done = QFile::exists(temp) && utility.readImageAsPng(temp, shrinkFile, file);
    QFile::remove(temp);
    return done ? prepared() : QVariantMap();
}
