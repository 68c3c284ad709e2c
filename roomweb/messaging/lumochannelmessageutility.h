// The chat's message utility: it turns what the user pastes into the chat input's text.
// Plain text stays text, but for a word joiner after the "[" of each markup tag that its
// words spell (invisible, it keeps a page from reading copied words as markup); a picture
// becomes paste markup, "[PasteData]" + JSON + "[/PasteData]", naming local files
// prepared in the client's image cache (a thumbnail and a copy stamped with the channel's
// number) or the picture's web address. The client's own chat format ("MIME/LumoMsg") is
// understood, its dynamic pictures becoming address markup. It keeps the paste error codes
// until a paste hands them out.
//
// A plain QObject that its users make, call and delete; pages never reach it. GUI thread
// only (it paints and reads the clipboard).
#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>

class QMimeData;

class LumoChannelMessageUtility : public QObject {
    Q_OBJECT
public:
    // The one paste error code: a picture file over the size limit was left out.
    static constexpr int kErrorFileTooLarge = 2;
    // Picture files above this many bytes are refused before they are read.
    static constexpr qint64 kMaxImageFileSize = 204800;

    // The clipboard's format of the client's chat.
    static constexpr char kLumoMsgFormat[] = "MIME/LumoMsg";
    // The longest Base64 text of a data: picture that is decoded: what the size limit's
    // bytes encode to.
    static constexpr int kMaxImageBase64Length = 273068;

    explicit LumoChannelMessageUtility(QObject* parent);
    ~LumoChannelMessageUtility() override;

    // The clipboard as the chat input's text: the client's chat format (its leading
    // character "0" dropped, dynamic pictures as address markup; `errors` then untouched),
    // else the first of HTML, a picture, file addresses and plain text that it holds.
    // `errors` gets the codes collected since the last paste. Nothing changes without a
    // clipboard or its data.
    void pasteFromClipboard(QString& text, QList<int>& errors);
    // The same over the given data.
    void pasteFromMimeData(const QMimeData* mime, QString& text, QList<int>& errors);

    // Every "[dyimg]address[/dyimg]" block as the address's markup, read from the front;
    // the text between the blocks is copied text.
    static QString replaceDynamicImages(QString text);
    // The HTML's plain text with each picture as its markup: a local file's (prepared),
    // a web address's, or a data: picture's (saved, prepared and deleted); pictures that
    // give nothing are left out. When that leaves nothing, the clipboard's picture.
    QString pasteFromHtml(const QMimeData* mime);
    // Picture tags that carry an emoticon's code (attribute "expression") as that code,
    // and scheme-less CSS background addresses ("//host/...") as "https://host/...".
    static QString sanitizeHtml(const QString& html);
    // The text between `name="` and the next quote in the tag; empty without either.
    static QString attributeValue(const QString& tag, const QString& name);
    // The clipboard's picture saved, prepared and its temporary file deleted: its markup,
    // or empty.
    QString pasteFromImageData(const QMimeData* mime);
    // The markup of the first of the clipboard's file addresses that names a picture file
    // that can be prepared; empty when none can.
    QString pasteFromUrls(const QMimeData* mime);
    // A suffix of png, jpg, bmp, jpeg or gif, in any case.
    static bool isSupportedImageFile(const QString& path);
    // The markup of prepared files ("file" and "shrink_file", each when not empty; no
    // markup when a path spells a markup tag) and of a web address ("url", when not empty;
    // the brackets of a markup tag in it percent-encoded).
    static QString filePasteMarkup(const QString& shrinkFile, const QString& file);
    static QString urlPasteMarkup(const QString& url);

    // Prepares the picture at `path` for the chat: `file` gets the cache copy of the
    // picture (the source itself for an animated one, else a JPEG of it on white, stamped
    // with the channel's number when it is large enough), `shrinkFile` the cache copy of
    // a PNG thumbnail within 120 x 90 ("" for a picture that small already). False, with
    // the outputs untouched, for a file above the size limit (error code 2 kept), one
    // that gives no picture, or a copy into the cache that failed. The source is never
    // changed or deleted; the intermediate files are.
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
    // or "" for an empty source or a copy that failed.
    static QString copyToImageCache(const QString& source);
    // "<size in bytes>-<MD5 text of the bytes>".
    static QString fileKey(const QString& source);

private:
    QSet<int> m_errors;
};
