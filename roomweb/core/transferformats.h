// What uploads to the maker's file server write and read: the upload form and its
// request, the server's reply, and the data URLs that pages hand over pictures in. The
// Utility object and the friend module upload through these.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

class KZHttpRequest;

namespace lumo {

// The form's boundary; the delimiters in the body are "--" followed by it.
inline constexpr char kUploadBoundary[] = "--MFCefBoundarykmyQFSh7f9SoshX4--";

// Whether a page's bucket may go into the form: not empty, without line breaks or the
// boundary.
bool isUploadBucketAccepted(const QString& bucket);
// Whether a file may go into the form: the boundary inside would make the server cut it
// there.
bool isUploadContentAccepted(const QByteArray& content);
// A page's name for the stored file without line breaks and double quotes, which would
// end its header.
QString cleanStoredName(const QString& name);

// The upload form's body: the text fields "bucket" and "uid", then the file part with the
// stored name, `contentType` and the content, closed by the final delimiter (no line
// break after it). Texts become bytes through Latin-1 (other characters become "?"). Only
// texts and contents that the checks above accept keep the form as it is meant.
QByteArray uploadForm(const QString& bucket, quint64 uid, const QString& storedName,
                      const QByteArray& content, const char* contentType);

// The request that sends `form` to the file server over HTTPS ("/fs/uploadfile" on the
// release host, or on the test host when `testServer`), with the form's content type
// and the browser's user agent, for KZHttpManager::get.
std::unique_ptr<KZHttpRequest> uploadRequest(bool testServer, const QByteArray& form);

// The next id of an upload counter; 0 means "nothing sent", so it is skipped when the
// counter wraps.
quint32 nextUploadId(quint32& counter);

// The stored file's URL from the file server's reply: the string member "url" of the
// JSON object ("" when absent or of another kind). `parsed` tells whether the reply was
// JSON at all. Nesting costs no stack.
QString uploadReplyUrl(const QByteArray& reply, bool& parsed);

// The bytes of a data URL: the text behind its first ";base64," decoded as Base64 (what
// is not of the alphabet is skipped). False, with `bytes` empty, when the text holds no
// ";base64,".
bool dataUrlBytes(const QString& dataUrl, QByteArray& bytes);

}  // namespace lumo
