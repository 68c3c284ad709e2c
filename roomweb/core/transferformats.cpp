/*
 * Builds the multipart body that uploads a file to the file server, wraps it in a request for the
 * release or test host, reads the stored file's URL back out of the server's JSON reply, and
 * decodes Base64 data URLs into bytes. appendPart writes every part with the shared
 * kUploadBoundary. The file part, which uploadForm writes last, also closes the body. The same
 * boundary goes into the request's Content-Type header, so the form and the request must agree on
 * it. The accept checks and cleanStoredName screen the texts and content that uploadForm would
 * otherwise let break the part structure, and nextUploadId hands out nonzero ids from a counter
 * the caller keeps.
 */
#include "roomweb/core/transferformats.h"

#include "gexfw/http.h"
#include "roomweb/core/jsonhelper.h"

namespace lumo {

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr auto kUploadCachePolicy = static_cast<KZHttpRequest::KzHttpCachePolicy>(0);
constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 6.2; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/49.0.2623.110 Safari/537.36";

// One part: a text field, or the file part when there are bytes (its name is then "file"
// and its text the stored name).
void appendPart(QByteArray& body, const QString& name, const QString& text, const QByteArray& bytes,
                const char* contentType) {
    body += "--";
    body += kUploadBoundary;
    body += kCrLf;
    body += "Content-Disposition: form-data; name=\"";
    body += name.toLatin1();
    body += '"';
    // Empty bytes pick the text form: the header line, a blank line, the value, then a line break,
    // with nothing that closes the body.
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
    body += "Content-Type: ";
    body += contentType;
    body += kCrLf;
    body += kCrLf;
    body += bytes;
    body += kCrLf;
    // The closing delimiter follows the file's bytes directly, so no part may be appended after a
    // file part.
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
                      const QByteArray& content, const char* contentType) {
    QByteArray body;
    // Reserves the content's size plus room for the three parts' headers, so the appends below
    // seldom reallocate.
    body.reserve(content.size() + 512);
    appendPart(body, QStringLiteral("bucket"), bucket, QByteArray(), nullptr);
    appendPart(body, QStringLiteral("uid"), QString::number(uid), QByteArray(), nullptr);
    appendPart(body, QStringLiteral("file"), storedName, content, contentType);
    return body;
}

std::unique_ptr<KZHttpRequest> uploadRequest(bool testServer, const QByteArray& form) {
    const QString host = QStringLiteral(ROOMWEB_FILE_SERVER_HOST);
    const QString testHost = QStringLiteral(ROOMWEB_TEST_FILE_SERVER_HOST);
    auto request = std::make_unique<KZHttpRequest>(
        QStringLiteral("https://%1/fs/uploadfile").arg(testServer ? testHost : host),
        QStringLiteral("CefMFImageUpload@@"), kUploadCachePolicy, true);
    request->setHttps(true);
    request->addHeader(
        QStringLiteral("Content-Type"),
        QStringLiteral("multipart/form-data; boundary=") + QLatin1String(kUploadBoundary));
    request->addHeader(QStringLiteral("User-Agent"), QLatin1String(kUserAgent));
    request->setBody(form);
    return request;
}

quint32 nextUploadId(quint32& counter) {
    // Example: at 0xFFFFFFFF the increment wraps to 0, which is skipped, so the call returns 1 and
    // leaves the counter at 1.
    if (++counter == 0)
        ++counter;
    return counter;
}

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
    // Example: for "data:image/png;base64,QUJD" the marker is found at 14, decoding starts 8
    // characters later at "QUJD", and the bytes are "ABC".
    bytes = QByteArray::fromBase64(dataUrl.mid(at + kMarker.size()).toLatin1());
    return true;
}

}  // namespace lumo
