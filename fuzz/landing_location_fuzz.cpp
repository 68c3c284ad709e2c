// The landing page's check of a 302 answer's Location header, over any header bytes.
// Input: the header value's bytes (read as UTF-8, as the fetch hands them over).
// Promises: a Location is accepted only when it is, as written, an absolute http or https
// URL with a host; what is accepted keeps its scheme and host, and is accepted again, when
// the browser is handed its encoded form.
#include <QString>
#include <QUrl>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "roomweb/app/landingurl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const QString location = QString::fromStdString(bytes);
    if (!isAcceptedLandingLocation(location))
        return 0;

    const QUrl url(location, QUrl::StrictMode);
    FUZZ_CHECK(url.isValid() && !url.isRelative(), "accepted: " << fuzz::printable(bytes));
    FUZZ_CHECK(url.scheme() == "http" || url.scheme() == "https",
               "scheme " << url.scheme().toStdString());
    FUZZ_CHECK(!url.host().isEmpty(), "no host: " << fuzz::printable(bytes));
    FUZZ_CHECK(location.startsWith("http://", Qt::CaseInsensitive) ||
                   location.startsWith("https://", Qt::CaseInsensitive),
               "not written as an http or https URL: " << fuzz::printable(bytes));

    const QString encoded = url.toString(QUrl::FullyEncoded);
    const QUrl handed(encoded, QUrl::StrictMode);
    FUZZ_CHECK(handed.isValid() && handed.scheme() == url.scheme() && handed.host() == url.host() &&
                   isAcceptedLandingLocation(encoded),
               "the encoded form changes the host: " << fuzz::printable(encoded.toStdString()));
    return 0;
}
