// The upload form that the Utility sends for a page: the page's bucket and name for the
// file, and the file's bytes.
// Input: a line with the bucket (UTF-8), a line with the name, then the file's bytes; the
// uid is the input's size.
// Promises: what the checks accept makes a form that a server reads back as exactly the
// fields "bucket" and "uid" and the file part, with the bucket and the cleaned name in
// Latin-1 (other characters as "?") and the bytes unchanged; the cleaned name holds no
// line break or quote; a bucket or content with the boundary is refused.
#include <QByteArray>
#include <QString>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "roomweb/core/transferformats.h"

namespace {

using lumo::kUploadBoundary;

// The parts of a multipart body as a server splits it: after the opening delimiter, at
// every line break followed by the delimiter, until the closing one. Empty when the body
// is not of that shape.
std::vector<QByteArray> readParts(const QByteArray& body) {
    const QByteArray open = QByteArray("--") + kUploadBoundary;
    const QByteArray next = "\r\n" + open;
    if (!body.startsWith(open + "\r\n"))
        return {};
    std::vector<QByteArray> parts;
    int from = open.size() + 2;
    for (;;) {
        const int at = body.indexOf(next, from);
        if (at < 0)
            return {};
        parts.push_back(body.mid(from, at - from));
        const int after = at + next.size();
        if (body.mid(after) == "--")
            return parts;
        if (body.mid(after, 2) != "\r\n")
            return {};
        from = after + 2;
    }
}

QByteArray field(const char* name, const QByteArray& value) {
    return QByteArray("Content-Disposition: form-data; name=\"") + name + "\"\r\n\r\n" + value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t first = bytes.find('\n');
    const size_t second =
        first == std::string::npos ? std::string::npos : bytes.find('\n', first + 1);
    const std::string bucketBytes = bytes.substr(0, first);
    const std::string nameBytes =
        first == std::string::npos ? std::string() : bytes.substr(first + 1, second - first - 1);
    const QByteArray content = second == std::string::npos
                                   ? QByteArray()
                                   : QByteArray::fromStdString(bytes.substr(second + 1));
    const QString bucket = QString::fromStdString(bucketBytes);
    const QString name = QString::fromStdString(nameBytes);

    const QString clean = lumo::cleanStoredName(name);
    FUZZ_CHECK(!clean.contains('\r') && !clean.contains('\n') && !clean.contains('"'),
               "name " << fuzz::printable(nameBytes));
    const bool bucketAccepted = lumo::isUploadBucketAccepted(bucket);
    const bool contentAccepted = lumo::isUploadContentAccepted(content);
    FUZZ_CHECK(!bucketAccepted || !bucket.toLatin1().contains(kUploadBoundary),
               "bucket " << fuzz::printable(bucketBytes));
    FUZZ_CHECK(!contentAccepted || !content.contains(kUploadBoundary), "content");
    if (!bucketAccepted || !contentAccepted || content.isEmpty())
        return 0;

    const quint64 uid = size;
    const QByteArray body = lumo::uploadForm(bucket, uid, clean, content, "image/png");
    const std::vector<QByteArray> parts = readParts(body);
    FUZZ_CHECK(parts.size() == 3,
               "parts " << parts.size() << " of " << fuzz::printable(body.toStdString()));
    FUZZ_CHECK(parts[0] == field("bucket", bucket.toLatin1()),
               "bucket part " << fuzz::printable(parts[0].toStdString()));
    FUZZ_CHECK(parts[1] == field("uid", QByteArray::number(uid)),
               "uid part " << fuzz::printable(parts[1].toStdString()));
    const QByteArray file =
        QByteArray("Content-Disposition: form-data; name=\"file\"; filename=\"") +
        clean.toLatin1() + "\"\r\nContent-Type: image/png\r\n\r\n" + content;
    FUZZ_CHECK(parts[2] == file, "file part " << fuzz::printable(parts[2].toStdString()));
    return 0;
}
