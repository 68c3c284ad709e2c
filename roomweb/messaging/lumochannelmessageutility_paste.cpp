// The message utility's paste: the clipboard's content as the chat input's text.
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include "kzutility/json.h"
#include "roomweb/messaging/lumochannelmessageutility.h"

namespace {

const QString kMarkupStart = QStringLiteral("[PasteData]");
const QString kMarkupEnd = QStringLiteral("[/PasteData]");

// The first markup tag in `text` at or after `from`, either tag in any letter case: its
// start and `length`, or -1. It reads any 16-bit units: text that is not valid UTF-16 (an
// unpaired surrogate) is read as it stands, where a regular expression matches nothing.
int nextMarkupTag(QStringView text, int from, int& length) {
    for (int at = from; (at = int(text.indexOf(QLatin1Char('['), at))) >= 0; ++at) {
        for (const QString* tag : {&kMarkupStart, &kMarkupEnd}) {
            if (text.mid(at).startsWith(*tag, Qt::CaseInsensitive)) {
                length = tag->size();
                return at;
            }
        }
    }
    return -1;
}

bool holdsMarkupTag(QStringView text) {
    int length = 0;
    return nextMarkupTag(text, 0, length) >= 0;
}

// Text that the paste copies (typed or copied words, never markup of its own) with a word
// joiner after the "[" of every markup tag it spells: a page reads markup from its tags
// alone, and copied words must not open, close or forge a block. The joiner shows nothing.
QString breakMarkupTags(const QString& text) {
    QString result;
    int from = 0;
    int length = 0;
    for (int at = 0; (at = nextMarkupTag(text, at, length)) >= 0; at += length) {
        result += QStringView(text).mid(from, at + 1 - from);
        result += QChar(0x2060);
        from = at + 1;
    }
    result += QStringView(text).mid(from);
    return result;
}

// "[PasteData]" + the object of the non-empty members + "[/PasteData]".
QString pasteMarkup(std::initializer_list<std::pair<const wchar_t*, QString>> members) {
    KZJsonRW writer;
    for (const auto& [name, value] : members) {
        if (!value.isEmpty())
            writer.set(name, KZJsonRW::String, value.toStdWString());
    }
    std::string json;
    if (!writer.save(json))
        json = "{}";
    return kMarkupStart + QString::fromStdString(json) + kMarkupEnd;
}

// The local path a file address names: the text after "file:///", which names a drive
// ("C:/...") or, without one, the path from the root.
QString localPathOfFileAddress(const QString& address) {
    const QString rest = address.mid(8);
    const bool drive = rest.size() >= 2 && rest.at(1) == QLatin1Char(':');
    return drive || rest.startsWith(QLatin1Char('/')) ? rest : QLatin1Char('/') + rest;
}

// Removes a temporary file that a paste step wrote, once prepared.
void removeTemporary(const QString& path) {
    if (!path.isEmpty())
        QFile::remove(path);
}

}  // namespace

void LumoChannelMessageUtility::pasteFromClipboard(QString& text, QList<int>& errors) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    pasteFromMimeData(clipboard->mimeData(), text, errors);
}

void LumoChannelMessageUtility::pasteFromMimeData(const QMimeData* mime, QString& text,
                                                  QList<int>& errors) {
    if (!mime)
        return;
    const QString lumoMsg = QString::fromLatin1(kLumoMsgFormat);
    if (mime->hasFormat(lumoMsg)) {
        const QByteArray data = mime->data(lumoMsg);
        if (!data.isEmpty() && data.at(0) == '0') {
            text = replaceDynamicImages(QString::fromUtf8(data.mid(1)));
            return;
        }
    }
    if (mime->hasHtml())
        text = pasteFromHtml(mime);
    else if (mime->hasImage())
        text = pasteFromImageData(mime);
    else if (mime->hasUrls())
        text = pasteFromUrls(mime);
    else if (mime->hasText())
        text = breakMarkupTags(mime->text());
    errors = m_errors.values();
    m_errors.clear();
}

// Read from the front, block after block: the markup made is never read again, so an
// address that spells a tag cannot start or end another block.
QString LumoChannelMessageUtility::replaceDynamicImages(QString text) {
    const QString startTag = QStringLiteral("[dyimg]");
    const QString endTag = QStringLiteral("[/dyimg]");
    QString result;
    int from = 0;
    for (;;) {
        const int start = text.indexOf(startTag, from);
        if (start < 0)
            break;
        const int end = text.indexOf(endTag, start);
        if (end < 0)
            break;
        result += breakMarkupTags(text.mid(from, start - from));
        result += urlPasteMarkup(text.mid(start + startTag.size(), end - start - startTag.size()));
        from = end + endTag.size();
    }
    return result + breakMarkupTags(text.mid(from));
}

QString LumoChannelMessageUtility::pasteFromHtml(const QMimeData* mime) {
    QTextDocument document;
    document.setDefaultStyleSheet(QStringLiteral("*{ white-space: pre-wrap; }"));
    document.setHtml(sanitizeHtml(mime->html()));
    const QString plain = document.toPlainText();

    QString result;
    int copied = 0;
    const QString objectCharacter{QChar(QChar::ObjectReplacementCharacter)};
    QTextCursor found = document.find(objectCharacter, 0);
    while (!found.isNull()) {
        const int after = found.position();
        const QTextCharFormat format = found.charFormat();
        if (format.isImageFormat()) {
            result += breakMarkupTags(plain.mid(copied, after - 1 - copied));
            const QString source = format.toImageFormat().name();
            QString shrinkFile;
            QString file;
            if (source.startsWith(QLatin1String("file:///"), Qt::CaseInsensitive)) {
                if (readImageAsPng(localPathOfFileAddress(source), shrinkFile, file))
                    result += filePasteMarkup(shrinkFile, file);
            } else if (source.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                       source.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
                result += urlPasteMarkup(source);
            } else if (source.startsWith(QLatin1String("data:image"), Qt::CaseInsensitive)) {
                const QString marker = QStringLiteral(";base64,");
                const int at = source.indexOf(marker, 0, Qt::CaseInsensitive);
                const int length = at < 0 ? 0 : source.size() - at - marker.size();
                if (length > kMaxImageBase64Length) {
                    m_errors.insert(kErrorFileTooLarge);
                } else if (at >= 0) {
                    const QImage image = QImage::fromData(
                        QByteArray::fromBase64(source.midRef(at + marker.size()).toLatin1()));
                    const QString temporary = saveImageToTemp(image, QStringLiteral("jpg"));
                    if (!temporary.isEmpty() && readImageAsPng(temporary, shrinkFile, file))
                        result += filePasteMarkup(shrinkFile, file);
                    removeTemporary(temporary);
                }
            }
            copied = after;
        }
        found = document.find(objectCharacter, after);
    }
    result += breakMarkupTags(plain.mid(copied));
    if (result.isEmpty() && mime->hasImage())
        return pasteFromImageData(mime);
    return result;
}

QString LumoChannelMessageUtility::sanitizeHtml(const QString& html) {
    // Emoticons back to their codes.
    QString text;
    int from = 0;
    for (;;) {
        const int start = html.indexOf(QLatin1String("<img"), from);
        const int end = start < 0 ? -1 : html.indexOf(QLatin1Char('>'), start);
        if (end < 0)
            break;
        const QString tag = html.mid(start, end + 1 - start);
        const QString code = attributeValue(tag, QStringLiteral("expression"));
        text += html.midRef(from, start - from);
        text += code.isEmpty() ? tag : code;
        from = end + 1;
    }
    text += html.midRef(from);

    // Scheme-less CSS background addresses get https. The quote around the address is
    // optional (an empty alternative, so that the back reference always has a group).
    static const QRegularExpression schemeless(QStringLiteral(
        R"(((?:background|background-image)\s*:\s*url\s*\(\s*('|"|&quot;|)\s*)//(\S+\2\s*\)))"));
    text.replace(schemeless, QStringLiteral("\\1https://\\3"));
    return text;
}

QString LumoChannelMessageUtility::attributeValue(const QString& tag, const QString& name) {
    const QString opening = name + QStringLiteral("=\"");
    const int start = tag.indexOf(opening);
    if (start < 0)
        return QString();
    const int valueStart = start + opening.size();
    const int end = tag.indexOf(QLatin1Char('"'), valueStart);
    return end < 0 ? QString() : tag.mid(valueStart, end - valueStart);
}

QString LumoChannelMessageUtility::pasteFromImageData(const QMimeData* mime) {
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    if (image.isNull())
        return QString();
    const QString temporary = saveImageToTemp(image, QStringLiteral("jpg"));
    QString shrinkFile;
    QString file;
    const bool prepared = !temporary.isEmpty() && readImageAsPng(temporary, shrinkFile, file);
    removeTemporary(temporary);
    return prepared ? filePasteMarkup(shrinkFile, file) : QString();
}

QString LumoChannelMessageUtility::pasteFromUrls(const QMimeData* mime) {
    for (const QUrl& url : mime->urls()) {
        const QString path = url.toLocalFile();
        QString shrinkFile;
        QString file;
        if (!path.isEmpty() && isSupportedImageFile(path) && readImageAsPng(path, shrinkFile, file))
            return filePasteMarkup(shrinkFile, file);
    }
    return QString();
}

bool LumoChannelMessageUtility::isSupportedImageFile(const QString& path) {
    static const QStringList suffixes = {QStringLiteral("png"), QStringLiteral("jpg"),
                                         QStringLiteral("bmp"), QStringLiteral("jpeg"),
                                         QStringLiteral("gif")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

// A path that spells a tag would cut its block; a path cannot be spelt otherwise, so
// such a picture gives no block.
QString LumoChannelMessageUtility::filePasteMarkup(const QString& shrinkFile, const QString& file) {
    if (holdsMarkupTag(file) || holdsMarkupTag(shrinkFile))
        return QString();
    return pasteMarkup({{L"file", file}, {L"shrink_file", shrinkFile}});
}

// The brackets of a tag inside an address are percent-encoded, which names the same
// resource; other brackets (an IPv6 host) stay.
QString LumoChannelMessageUtility::urlPasteMarkup(const QString& url) {
    QString address = url;
    int length = 0;
    for (int at, from = 0; (at = nextMarkupTag(address, from, length)) >= 0;) {
        QString encoded = address.mid(at, length);
        encoded.replace(QLatin1Char('['), QLatin1String("%5B"))
            .replace(QLatin1Char(']'), QLatin1String("%5D"));
        address.replace(at, length, encoded);
        from = at + encoded.size();
    }
    return pasteMarkup({{L"url", address}});
}
