/*
 * Builds the multipart form body of an upload and reads the upload's reply and the bytes of a data
 * URL. uploadForm writes three parts in order, bucket, uid and file, each opened by "--" and
 * kUploadBoundary; the file part carries the content as an octet stream and ends the body with the
 * closing delimiter. The acceptance checks let a caller refuse a bucket or content that holds the
 * boundary, or a bucket with a line break, since either would end or split a part early.
 * cleanStoredName strips line breaks and quotes from the name that goes into the quoted filename
 * header.
 */
#include "roomweb/pages/transferformats.h"

#include "roomweb/core/jsonhelper.h"

namespace utility_detail {

namespace {

constexpr char kCrLf[] = "\r\n";

// One part: a text field, or the file part when there are bytes (its name is then "file"
// and its text the stored name).
void appendPart(QByteArray& body, const QString& name, const QString& text,
                const QByteArray& bytes) {
    body += "--";
    body += kUploadBoundary;
    body += kCrLf;
    body += "Content-Disposition: form-data; name=\"";
    body += name.toLatin1();
    body += '"';
    // No bytes means a text field: a blank line, then the text, then CRLF.
    if (bytes.isEmpty()) {
        body += kCrLf;
        body += kCrLf;
        body += text.toLatin1();
        body += kCrLf;
        return;
    }
    body += "; filename=\"";
    body += text.toLatin1();
    body += '"';
    body += kCrLf;
    body += "Content-Type: application/octet-stream";
    body += kCrLf;
    body += kCrLf;
    body += bytes;
    body += kCrLf;
    // The closing delimiter follows only the file part, which uploadForm writes last.
    body += "--";
    body += kUploadBoundary;
    body += "--";
}

}  // namespace

bool isUploadBucketAccepted(const QString& bucket) {
    return !bucket.isEmpty() && !bucket.contains(QLatin1Char('\r')) &&
           !bucket.contains(QLatin1Char('\n')) && !bucket.contains(QLatin1String(kUploadBoundary));
}

bool isUploadContentAccepted(const QByteArray& content) {
    return !content.contains(kUploadBoundary);
}

QString cleanStoredName(const QString& name) {
    QString clean = name;
    clean.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char('"'));
    return clean;
}

QByteArray uploadForm(const QString& bucket, quint64 uid, const QString& storedName,
                      const QByteArray& content) {
    QByteArray body;
    // The 512 extra bytes cover the headers and the two text parts.
    body.reserve(content.size() + 512);
    appendPart(body, QStringLiteral("bucket"), bucket, QByteArray());
    appendPart(body, QStringLiteral("uid"), QString::number(uid), QByteArray());
    appendPart(body, QStringLiteral("file"), storedName, content);
    return body;
}

// parsed tells whether the reply was JSON; a JSON reply without "url" gives "" with parsed true.
QString uploadReplyUrl(const QByteArray& reply, bool& parsed) {
    rapidjson::Document document;
    parsed = lumo::parseJsonDocument(document, reply.constData(), size_t(reply.size()));
    if (!parsed)
        return QString();
    return JsonHelper(document).getQString("url", QString());
}

bool dataUrlBytes(const QString& dataUrl, QByteArray& bytes) {
    static const QString kMarker = QStringLiteral(";base64,");
    bytes.clear();
    const int at = dataUrl.indexOf(kMarker);
    if (at < 0)
        return false;
    // Everything after the first ";base64," is decoded; the media type before it is not checked.
    // The answer is false only when the marker is missing, and bytes are cleared in every case.
    bytes = QByteArray::fromBase64(dataUrl.mid(at + kMarker.size()).toLatin1());
    return true;
}

}  // namespace utility_detail
