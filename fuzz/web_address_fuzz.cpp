// The test of the web addresses the system may open for a page (lumo::isWebAddress),
// against the address's parts as a browser reads them.
// Input: the address, UTF-8 when the first byte is even, else the rest as UTF-16 units
// (any unit).
// Promises: an address taken is "http://" or "https://" (any case), then an authority
// (up to the first '/', '\', '?' or '#', where a browser ends it) without user
// information, whose host is the host the system's parser found; no control character
// and no line or paragraph separator stands anywhere in it. A plain address of a plain
// form is always taken.
#include <QRegularExpression>
#include <QUrl>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "roomweb/core/lumoutils.h"

namespace {

std::string show(const QString& text) {
    return fuzz::printable(text.toUtf8().toStdString());
}

// Categories Cc, Zl and Zp, by their code points.
bool breaksTheLine(char16_t u) {
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
}

// The host of an authority without its port, written as the parser writes hosts (IPv4
// addresses in their dotted form, names in lower case), in the ASCII form that name
// lookups use.
QString hostOf(const QString& authority) {
    QString host = authority;
    if (host.contains(':'))
        host = host.left(host.lastIndexOf(':'));
    const QUrl alone(QStringLiteral("http://%1/").arg(host), QUrl::TolerantMode);
    return QString::fromLatin1(QUrl::toAce(alone.host())).toLower();
}

void checkTaken(const QString& url) {
    for (QChar c : url)
        FUZZ_CHECK(!breaksTheLine(c.unicode()), "a line break or control in " << show(url));
    const int schemeEnd = url.indexOf(QLatin1String("://"));
    const QString scheme = url.left(schemeEnd).toLower();
    FUZZ_CHECK(
        schemeEnd > 0 && (scheme == QLatin1String("http") || scheme == QLatin1String("https")),
        "the scheme of " << show(url));
    const QString rest = url.mid(schemeEnd + 3);
    int end = 0;
    while (end < rest.size() && !QStringLiteral("/\\?#").contains(rest.at(end)))
        ++end;
    const QString authority = rest.left(end);
    FUZZ_CHECK(!authority.contains('@'), "user information in " << show(url));
    const QString host = QUrl(url, QUrl::StrictMode).host();
    if (authority.startsWith('[')) {
        // An IPv6 address, which the parser writes in its own form.
        FUZZ_CHECK(host.contains(':'), "not the address in brackets: " << show(url));
        return;
    }
    const QString shown = hostOf(authority);
    const QString found = QString::fromLatin1(QUrl::toAce(host)).toLower();
    FUZZ_CHECK(!found.isEmpty() && shown == found, "the address shows "
                                                       << show(shown) << " but goes to "
                                                       << show(found) << ": " << show(url));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString url = size > 0 && (data[0] & 1)
                            ? fuzz::utf16Text(data + 1, size - 1)
                            : QString::fromUtf8(reinterpret_cast<const char*>(data) + (size > 0),
                                                int(size - (size > 0)));
    if (lumo::isWebAddress(url)) {
        checkTaken(url);
        return 0;
    }
    static const QRegularExpression plain(QStringLiteral(
        "^https?://[a-z][a-z0-9]{0,15}\\.example(:[1-9][0-9]{0,3})?(/[A-Za-z0-9._~-]*)*"
        "(\\?[A-Za-z0-9=&]*)?\\z"));
    FUZZ_CHECK(!plain.match(url).hasMatch(), "a plain address refused: " << show(url));
    return 0;
}
