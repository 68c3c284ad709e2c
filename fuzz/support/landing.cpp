#include "fuzz/support/landing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringList>

namespace fuzz {

namespace {

constexpr int kMostLinks = 40;

QString upToZero(const QString& text) {
    const int zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

bool isLink(const QString& path, QByteArray* target) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return false;
    QByteArray buffer(4096, '\0');
    const ssize_t n = readlink(name.constData(), buffer.data(), size_t(buffer.size()));
    if (n < 0)
        return false;
    buffer.resize(int(n));
    *target = buffer;
    return true;
}

}  // namespace

QString landing(const QString& path) {
    QString text = upToZero(path);
    if (!text.startsWith('/'))
        text = QDir::currentPath() + '/' + text;
    QStringList todo = text.split('/', Qt::SkipEmptyParts);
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
        if (!isLink(next, &target)) {
            at << part;
            continue;
        }
        if (++links > kMostLinks)
            return QString();
        const QString to = QFile::decodeName(target);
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
    const QString prefix = folder.endsWith('/') ? folder : folder + '/';
    return !folder.isEmpty() && path.size() > prefix.size() && path.startsWith(prefix);
}

bool endsInLink(const QString& path) {
    QByteArray target;
    QString text = upToZero(path);
    while (text.size() > 1 && text.endsWith('/'))
        text.chop(1);
    return isLink(text, &target);
}

}  // namespace fuzz
