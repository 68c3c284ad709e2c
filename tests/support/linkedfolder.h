// A folder with links in it, for the tests of the checks that keep a path inside a folder,
// and a folder beside it that must never change:
//
//     <inside>/sub/f       a file ("inside")
//     <inside>/in          a link to <inside>/sub: it stays inside
//     <inside>/out         a link to <outside>
//     <inside>/outfile     a link to <outside>/secret
//     <inside>/dead        a link to <outside>/missing, which does not exist
//     <outside>/f          a file ("outside")
//     <outside>/secret     a file ("secret")
//
// Header only, and free of the test framework, so that the fuzz targets of these checks
// build the same folder; the folders are the caller's, and build() makes their content
// again.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

class LinkedFolder {
public:
    LinkedFolder(const QString& inside, const QString& outside)
        : m_inside(inside), m_outside(outside) {}

    const QString& inside() const { return m_inside; }
    const QString& outside() const { return m_outside; }
    // A path below the folder with links, as "<inside>/<relative>".
    QString path(const QString& relative) const { return m_inside + '/' + relative; }

    // The names of the links inside.
    static QStringList linkNames() { return {"in", "out", "outfile", "dead"}; }

    // Empties both folders (the links themselves, never what they lead to) and makes their
    // content again; false when some part could not be made.
    bool build() const {
        bool made = true;
        for (const QString& folder : {m_inside, m_outside}) {
            QDir(folder).removeRecursively();
            made = QDir().mkpath(folder) && made;
        }
        made = write(m_inside + "/sub/f", "inside") && made;
        made = write(m_outside + "/f", "outside") && made;
        made = write(m_outside + "/secret", "secret") && made;
        const struct {
            const char* name;
            QString target;
        } links[] = {
            {"in", m_inside + "/sub"},
            {"out", m_outside},
            {"outfile", m_outside + "/secret"},
            {"dead", m_outside + "/missing"},
        };
        for (const auto& link : links)
            made = QFile::link(link.target, m_inside + '/' + link.name) && made;
        return made;
    }

    // Every entry below the outside folder with what it holds (links are not followed):
    // what "nothing outside changed" compares.
    QStringList outsideState() const {
        QStringList state;
        QDirIterator it(m_outside,
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            QFile file(entry);
            const QByteArray content = QFileInfo(entry).isFile() && file.open(QIODevice::ReadOnly)
                                           ? file.readAll()
                                           : QByteArray("<dir>");
            state << entry + '=' + QString::fromUtf8(content);
        }
        state.sort();
        return state;
    }

private:
    static bool write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QString m_inside;
    QString m_outside;
};
