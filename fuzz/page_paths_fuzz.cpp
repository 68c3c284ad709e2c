// The readers of paths and addresses that pages give: the allowed-folder test, the check
// of addresses the system may open, and the account jump address.
// Input: a flag byte (set: the path is put below the allowed folder), the path, a line
// break, then the address (UTF-8).
// Promises: an allowed path is the cleaned path, strictly below the allowed folder, with
// no "." or ".." part and only '/' as separator; a web address starts with "http://" or
// "https://" in any case; the jump address carries only plain URL characters and gives
// back exactly the address, read as a server reads a form.
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/pages/lumoutilityapi_files_p.h"
#include "roomweb/core/pagefolders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    static QTemporaryDir* folder = new QTemporaryDir;
    static const QString root = [] {
        QDir(folder->path()).mkpath("A/in");
        return folder->path() + "/A";
    }();
    fuzz::Input input(data, size);
    const bool below = input.flag();
    const std::string rest = input.rest();
    const size_t cut = rest.find('\n');
    QString path = QString::fromUtf8(rest.substr(0, cut).c_str());
    const QString url =
        cut == std::string::npos ? QString() : QString::fromUtf8(rest.substr(cut + 1).c_str());
    if (below)
        path = root + "/" + path;

    const QString allowed = lumo::allowedFilePath(path, {root});
    if (!allowed.isEmpty()) {
        FUZZ_CHECK(allowed == lumo::cleanPagePath(path), fuzz::printable(path.toStdString()));
        FUZZ_CHECK(allowed.startsWith(root + "/") && allowed.size() > root.size() + 1,
                   fuzz::printable(allowed.toStdString()));
        FUZZ_CHECK(!allowed.contains('\\') && !allowed.contains("/../") &&
                       !allowed.contains("/./") && !allowed.endsWith("/..") &&
                       !allowed.endsWith("/."),
                   fuzz::printable(allowed.toStdString()));
    }
    FUZZ_CHECK(lumo::cleanPagePath(lumo::cleanPagePath(path)) == lumo::cleanPagePath(path),
               fuzz::printable(path.toStdString()));

    if (lumo::isWebAddress(url)) {
        FUZZ_CHECK(url.startsWith("http://", Qt::CaseInsensitive) ||
                       url.startsWith("https://", Qt::CaseInsensitive),
                   fuzz::printable(url.toStdString()));
    }
    const QString jump = utility_detail::ssoJumpUrl("login.example", 42, url);
    const QString key = "&busiUrl=";
    const int at = jump.indexOf(key);
    FUZZ_CHECK(at > 0, fuzz::printable(jump.toStdString()));
    QByteArray value = jump.mid(at + key.size()).toLatin1();
    for (char c : value) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~' ||
                           c == '%';
        FUZZ_CHECK(plain, "in the jump address: " << fuzz::printable(value.toStdString()));
    }
    value.replace('+', ' ');
    FUZZ_CHECK(QString::fromUtf8(QByteArray::fromPercentEncoding(value)) == url,
               "the address does not come back: " << fuzz::printable(url.toStdString()));
    return 0;
}
