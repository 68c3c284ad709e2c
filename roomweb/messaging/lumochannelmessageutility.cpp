/*
 * Prepares a pasted picture file for the chat and holds the paste error codes that a paste hands
 * out. readImageAsPng reads the picture and makes a thumbnail from it. Unless the picture is
 * animated, it also flattens it on white and stamps it. saveImageToTemp writes each made picture
 * to the temporary folder under a name taken from its pixels, and copyToImageCache then copies it
 * into the client's cache under a fresh name. The temporary files are removed only after both
 * copies are made, so the copies never read a deleted file.
 */
#include "roomweb/messaging/lumochannelmessageutility.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <random>

#include "kzutility/appdatapath.h"
#include "kzutility/text.h"
#include "roomweb/host/channelaccess.h"

namespace {

constexpr int kThumbnailWidth = 120;
constexpr int kThumbnailHeight = 90;
constexpr int kStampMinWidth = 80;
constexpr int kStampMinHeight = 150;
constexpr int kTempQuality = 90;

// The client's MD5 text of the bytes.
QString md5Text(const QByteArray& bytes) {
    return QString::fromStdString(kzutility::text::getHashString(bytes.toStdString()));
}

// The number that keeps cache names apart. One generator for the process, seeded once from
// the clock, so that two copies in one millisecond still differ and the C library's rand()
// is left alone.
unsigned cacheNumber() {
    static std::minstd_rand generator(
        static_cast<std::minstd_rand::result_type>(QDateTime::currentMSecsSinceEpoch()));
    return static_cast<unsigned>(generator());
}

}  // namespace

LumoChannelMessageUtility::LumoChannelMessageUtility(QObject* parent) : QObject(parent) {}

LumoChannelMessageUtility::~LumoChannelMessageUtility() = default;

bool LumoChannelMessageUtility::readImageAsPng(const QString& path, QString& shrinkFile,
                                               QString& file) {
    const QFileInfo source(path);
    // A missing file has size 0, so it passes this check and is turned away by isFile below.
    if (source.size() > kMaxImageFileSize) {
        m_errors.insert(kErrorFileTooLarge);
        return false;
    }
    // Only a plain file has the size checked above: a device or a pipe that a pasted
    // address names would be read without end.
    if (!source.isFile())
        return false;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    // When the reader finds no picture, the whole file is read and its bytes are tried again
    // through QImage::fromData.
    if (image.isNull()) {
        QFile bytes(path);
        if (bytes.open(QIODevice::ReadOnly))
            image = QImage::fromData(bytes.readAll());
        if (image.isNull())
            return false;
    }

    // Made from the picture as read; for a picture within 120 x 90, the null thumbnail gives an
    // empty path, and so an empty shrinkFile.
    const QString thumbnail = saveImageToTemp(makeThumbnail(image), QStringLiteral("png"));
    const bool animated = reader.supportsAnimation();
    QString main = path;
    if (!animated) {
        // RGB32 has no alpha channel, so drawing onto white turns transparent areas white before
        // the JPEG save.
        QImage canvas(image.size(), QImage::Format_RGB32);
        canvas.fill(0xffffff);
        {
            QPainter painter(&canvas);
            painter.drawImage(0, 0, image);
        }
        main = saveImageToTemp(addWatermark(canvas, currentSid(), currentASid()),
                               QStringLiteral("jpg"));
    }

    const QString mainCopy = copyToImageCache(main);
    const QString thumbnailCopy = copyToImageCache(thumbnail);

    // A temporary file of the same name as the source (a picture saved there before) is
    // the source: it stays.
    for (const QString& made : {thumbnail, animated ? QString() : main}) {
        if (!made.isEmpty() && QFileInfo(made).absoluteFilePath() != source.absoluteFilePath())
            QFile::remove(made);
    }
    // No markup may name a file that is not there.
    if (mainCopy.isEmpty()) {
        if (!thumbnailCopy.isEmpty())
            QFile::remove(thumbnailCopy);
        return false;
    }
    file = mainCopy;
    shrinkFile = thumbnailCopy;
    return true;
}

QImage LumoChannelMessageUtility::makeThumbnail(const QImage& image) {
    // Exactly 120 x 90 gives null; 240 x 90 is scaled to 120 x 45.
    if (image.width() <= kThumbnailWidth && image.height() <= kThumbnailHeight)
        return QImage();
    return image.scaled(kThumbnailWidth, kThumbnailHeight, Qt::KeepAspectRatio,
                        Qt::SmoothTransformation);
}

QImage LumoChannelMessageUtility::addWatermark(const QImage& image, uint32_t sid, uint32_t asid) {
    // Boundaries are strict: 80 x 200 stays unstamped, while 81 x 151 is stamped.
    if (image.width() <= kStampMinWidth || image.height() <= kStampMinHeight)
        return image;
    QImage stamped = image;
    const QString text = QStringLiteral("Lumo:%1").arg(asid != 0 ? asid : sid);
    QFont font(QStringLiteral("SimSun"));
    font.setPixelSize(12);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    // The text's baseline point: its right end lies 4 pixels in from the right edge, and its
    // baseline 4 pixels above the bottom.
    const QPoint centre(stamped.width() - textWidth - 4, stamped.height() - 4);
    QPainter painter(&stamped);
    painter.setFont(font);
    painter.setPen(QColor(10, 10, 10));
    // The eight one-pixel offsets drawn dark, then the light text on top, give the outline.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx != 0 || dy != 0)
                painter.drawText(centre + QPoint(dx, dy), text);
        }
    }
    painter.setPen(QColor(254, 255, 253));
    painter.drawText(centre, text);
    return stamped;
}

QString LumoChannelMessageUtility::saveImageToTemp(const QImage& image, const QString& suffix) {
    if (image.isNull())
        return QString();
    const QString folder = QDir::tempPath() + QStringLiteral("/Lumo");
    QDir().mkpath(folder);
    const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()),
                            int(image.sizeInBytes()));
    const QString path =
        folder + QLatin1Char('/') +
        QString::fromLatin1(QCryptographicHash::hash(pixels, QCryptographicHash::Md5).toHex()) +
        QLatin1Char('.') + suffix;
    if (QFileInfo::exists(path))
        return path;
    return image.save(path, nullptr, kTempQuality) ? path : QString();
}

QString LumoChannelMessageUtility::copyToImageCache(const QString& source) {
    if (source.isEmpty())
        return QString();
    const QString suffix = QFileInfo(source).suffix();
    const QString folder = QDir(QString::fromStdWString(AppDataPath::GetCachePath()))
                               .filePath(QStringLiteral("image/") + source.right(2));
    QDir().mkpath(folder);
    QString name;
    if (suffix == QLatin1String("gif"))
        name = QStringLiteral("Lumo%1-").arg(currentSid());
    // For example, "Lumo7-1024-<md5><random>.gif" for a GIF in channel 7; the random number keeps
    // repeated copies of one file apart.
    name += fileKey(source) + QString::number(cacheNumber()) + QLatin1Char('.') + suffix;
    const QString destination = QDir(folder).filePath(name);
    // QFile::copy does not overwrite, so a name already taken makes the copy fail and gives "".
    return QFile::copy(source, destination) ? destination : QString();
}

QString LumoChannelMessageUtility::fileKey(const QString& source) {
    QFile file(source);
    QByteArray bytes;
    // A file that cannot be opened hashes as empty bytes.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    return QStringLiteral("%1-%2").arg(QFileInfo(source).size()).arg(md5Text(bytes));
}
