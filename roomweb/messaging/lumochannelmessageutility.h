// The chat's message utility: it prepares local pictures for the chat, a thumbnail and a
// copy stamped with the channel's number, both copied into the client's image cache, and
// keeps the paste error codes for the chat object, whose paste steps use it. A plain
// QObject that its users make, call and delete; pages never reach it. GUI thread only
// (it paints).
#pragma once

#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>

class LumoChannelMessageUtility : public QObject {
    Q_OBJECT
public:
    // The one paste error code: a picture file over the size limit was left out.
    static constexpr int kErrorFileTooLarge = 2;
    // Picture files above this many bytes are refused before they are read.
    static constexpr qint64 kMaxImageFileSize = 204800;

    explicit LumoChannelMessageUtility(QObject* parent);
    ~LumoChannelMessageUtility() override;

    // Prepares the picture at `path` for the chat: `file` gets the cache copy of the
    // picture (the source itself for an animated one, else a JPEG of it on white, stamped
    // with the channel's number when it is large enough), `shrinkFile` the cache copy of
    // a PNG thumbnail within 120 x 90 ("" for a picture that small already). False, with
    // the outputs untouched, for a file above the size limit (error code 2 kept) or one
    // that gives no picture. The source is never changed or deleted; the intermediate
    // files are.
    bool readImageAsPng(const QString& path, QString& shrinkFile, QString& file);

    // The picture scaled to fit within 120 x 90, smoothly, for one larger; else null.
    static QImage makeThumbnail(const QImage& image);
    // The picture with "Lumo:<asid>" (the sid when asid is 0) drawn near its lower right
    // corner, light on a dark outline, when it is wider than 80 and taller than 150
    // pixels; else unchanged.
    static QImage addWatermark(const QImage& image, uint32_t sid, uint32_t asid);
    // Saves the picture as "<MD5 of its pixel bytes>.<suffix>" in the folder "Lumo" of the
    // system's temporary folder, in the suffix's format at quality 90; a file of that name
    // is taken as it is. The path, or "" for a null picture or a failed save.
    static QString saveImageToTemp(const QImage& image, const QString& suffix);
    // Copies the file into the client's image cache under a new name; the destination,
    // also when the copy fails; "" for an empty source.
    static QString copyToImageCache(const QString& source);
    // "<size in bytes>-<MD5 text of the bytes>".
    static QString fileKey(const QString& source);

private:
    QSet<int> m_errors;
};
