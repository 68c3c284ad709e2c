// Where a picture that a page or a chat line names comes from: the download-only rule with
// the client's configured host pattern, the downloaded file's name, the shortest match of
// a host pattern, and the route taken.
// Input: a flag byte (set: the client has its downloader), the address, a line break, then
// a host pattern (UTF-8); without a pattern line the client's default pattern is used.
// Promises: the downloaded file's name is the address's digest with at most an image
// suffix, never a path; the download route only for a web address the rule accepts, the
// HTTP cache only for web addresses, a local file only where it really lands inside the
// folder given, shown from its checked path; no match of a pattern is shorter than its
// computed shortest match.
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/pagefolders.h"
#include "roomweb/core/realpath.h"
#include "roomweb/messaging/pictureroutes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    static QTemporaryDir* folder = new QTemporaryDir;
    static const QString root = [] {
        QDir(folder->path()).mkpath("cache");
        return folder->path() + "/cache";
    }();
    namespace picture = lumo::picture;
    fuzz::Input input(data, size);
    const bool hasDownloader = input.flag();
    const std::string rest = input.rest();
    const size_t cut = rest.find('\n');
    const QString url = QString::fromUtf8(rest.substr(0, cut).c_str());
    const QString pattern = cut == std::string::npos
                                ? QStringLiteral("https?://screenshot[0-9]*\\.lumo\\.example/")
                                : QString::fromUtf8(rest.substr(cut + 1).c_str());
    const QString prefix = QStringLiteral("https://outlink.lumo.example/file/");

    static const QRegularExpression fileName(
        QStringLiteral("^[0-9a-f]{32}(\\.(png|jpg|jpeg|gif|bmp|webp))?$"));
    const QString name = picture::downloadFileName(url);
    FUZZ_CHECK(fileName.match(name).hasMatch(), fuzz::printable(name.toStdString()));

    const int shortest = picture::shortestMatchLength(pattern);
    FUZZ_CHECK(shortest >= -1 && shortest <= (1 << 20), shortest);
    const QRegularExpression host(pattern);
    if (shortest >= 0 && host.isValid()) {
        const QRegularExpressionMatch m = host.match(url, 0, QRegularExpression::NormalMatch,
                                                     QRegularExpression::AnchoredMatchOption);
        if (m.hasMatch())
            FUZZ_CHECK(m.capturedLength(0) >= shortest, fuzz::printable(pattern.toStdString())
                                                            << " matched " << m.capturedLength(0)
                                                            << " units, shortest " << shortest);
    }

    QString localFile;
    switch (picture::route(url, hasDownloader, prefix, pattern, {root}, &localFile)) {
        case picture::Route::Download:
            FUZZ_CHECK(hasDownloader && lumo::isWebAddress(url) &&
                           picture::isDownloadOnly(url, prefix, pattern),
                       fuzz::printable(url.toStdString()));
            break;
        case picture::Route::HttpCache:
            FUZZ_CHECK((url.startsWith("http://") || url.startsWith("https://")) &&
                           lumo::isWebAddress(url),
                       fuzz::printable(url.toStdString()));
            break;
        case picture::Route::LocalFile:
            FUZZ_CHECK(lumo::realPath(localFile).startsWith(lumo::realPath(root) + "/") &&
                           localFile == lumo::allowedFilePath(url, {root}, lumo::PathUse::Read),
                       fuzz::printable(url.toStdString()));
            break;
        case picture::Route::Refused:
            break;
    }
    return 0;
}
