// Where a picture that a page asks to show comes from: the client's downloader (for
// pictures of the client's own file and screenshot hosts), the HTTP cache (other web
// addresses), or a local file (only inside the folders given). Addresses come from pages
// and chat lines; nothing here trusts them. Pure functions, any thread.
#pragma once

#include <QString>
#include <QStringList>

namespace lumo::picture {

enum class Route { Download, HttpCache, LocalFile, Refused };

// The route of `url`. A web route needs an address lumo::isWebAddress accepts; the
// download route also needs the downloader (`hasDownloader`) and a download-only address
// (isDownloadOnly); a local path needs lumo::allowedFilePath to find it, read where it
// really lands, in `localRoots`, and then `localFile` (when given) takes the checked path,
// the one to open.
Route route(const QString& url, bool hasDownloader, const QString& outlinkPrefix,
            const QString& screenshotPattern, const QStringList& localRoots,
            QString* localFile = nullptr);

// True for an address that starts with the non-empty `outlinkPrefix`, or that begins with
// a match of `screenshotPattern` (a regular expression anchored at the start) longer than
// the shortest text the pattern matches and shorter than the address. An invalid pattern,
// or one whose shortest match is not known (shortestMatchLength), matches nothing.
bool isDownloadOnly(const QString& url, const QString& outlinkPrefix,
                    const QString& screenshotPattern);

// The length, in UTF-16 units, of the shortest text the regular expression matches; -1
// for a pattern this reading does not cover (unbalanced groups, a quantifier without an
// atom, the extended-syntax option, a reset of the match's start), which callers treat as
// no match. Back-references
// and look-arounds count as empty.
int shortestMatchLength(const QString& pattern);

// The downloader's task id of the address: the lower-case hexadecimal MD5 of its UTF-8
// bytes.
QString taskId(const QString& url);
// The name of the downloaded file: the task id, then the address's image suffix ("png",
// "jpg", "jpeg", "gif", "bmp", "webp", in lower case) when its path ends in one. Never a
// path of its own, whatever the address holds.
QString downloadFileName(const QString& url);

}  // namespace lumo::picture
