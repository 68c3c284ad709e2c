/*
 * Walks a path part by part, following each link it meets, to find where a file call on it would
 * land, and offers prefix tests that compare such results. It also keeps one folder full of links
 * per name for the life of the process.
 */
#include "fuzz/support/landing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "fuzz/support/fuzzing.h"
#include "tests/support/linkedfolder.h"

namespace fuzz {

namespace {

// This caps how many links one walk follows, so a loop of links ends with an empty answer instead
// of running forever.
constexpr int kMostLinks = 40;

QString upToZero(const QString& text) {
    const int zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

bool isLink(const QString& path, QByteArray* target) {
    const QByteArray name = QFile::encodeName(path);
    // lstat examines the link itself rather than the place it leads to.
    struct stat st {};
    if (lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return false;
    QByteArray buffer(4096, '\0');
    const ssize_t n = readlink(name.constData(), buffer.data(), size_t(buffer.size()));
    if (n < 0)
        return false;
    // readlink adds no terminating zero, so the buffer is cut to the n bytes it returned.
    buffer.resize(int(n));
    *target = buffer;
    return true;
}

}  // namespace

const LinkedFolder& linkedFolder(const QString& name) {
    // These are never deleted, so every folder handed out stays usable until the process ends.
    static auto* dir = new QTemporaryDir;
    static auto* folders = new QMap<QString, LinkedFolder*>;
    // The reference points into the map's slot: the first lookup of a name makes a null entry,
    // which is then filled in place.
    LinkedFolder*& folder = (*folders)[name];
    if (!folder) {
        folder = new LinkedFolder(dir->path() + '/' + name, dir->path() + "/outside-" + name);
        if (!folder->build())
            fail("linkedFolder", __FILE__, __LINE__, "the folder with links cannot be made");
    }
    return *folder;
}

QString landing(const QString& path) {
    QString text = upToZero(path);
    if (!text.startsWith('/'))
        text = QDir::currentPath() + '/' + text;
    QStringList todo = text.split('/', Qt::SkipEmptyParts);
    // Each ".." pops the last resolved part; at the root it stays at the root.
    QStringList at;  // where the walk stands, no link in it
    int links = 0;
    while (!todo.isEmpty()) {
        const QString part = todo.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!at.isEmpty())
                at.removeLast();
            continue;
        }
        const QString next = '/' + (at + QStringList{part}).join('/');
        QByteArray target;
        // A part that is not a link, including one that does not exist, is simply appended.
        if (!isLink(next, &target)) {
            at << part;
            continue;
        }
        if (++links > kMostLinks)
            return QString();
        const QString to = QFile::decodeName(target);
        // An absolute target restarts from the root; a relative one resolves from the link's own
        // folder, since the link's part was never added to at.
        if (to.startsWith('/'))
            at.clear();
        todo = to.split('/', Qt::SkipEmptyParts) + todo;
    }
    return '/' + at.join('/');
}

bool isAtOrBelow(const QString& path, const QString& folder) {
    return !path.isEmpty() && !folder.isEmpty() && (path == folder || isBelow(path, folder));
}

bool isBelow(const QString& path, const QString& folder) {
    // The added slash keeps "/ab" from counting as below "/a". The size test rejects "/a/" itself:
    // its 3 units equal the prefix's 3.
    const QString prefix = folder.endsWith('/') ? folder : folder + '/';
    return !folder.isEmpty() && path.size() > prefix.size() && path.startsWith(prefix);
}

bool endsInLink(const QString& path) {
    QByteArray target;
    QString text = upToZero(path);
    // Trailing slashes are cut, but a lone "/" is kept, so lstat sees the last real part.
    while (text.size() > 1 && text.endsWith('/'))
        text.chop(1);
    return isLink(text, &target);
}

bool isPlainBelow(const QString& relative, const QStringList& links) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]{1,32}\\z"));
    const QStringList parts = relative.split('/');
    for (const QString& part : parts) {
        // "." and ".." fit the character class, so they are refused separately; empty parts, as in
        // "a//b", fail the pattern.
        if (!plain.match(part).hasMatch() || part == QLatin1String(".") ||
            part == QLatin1String(".."))
            return false;
    }
    return !links.contains(parts.first());
}

}  // namespace fuzz
