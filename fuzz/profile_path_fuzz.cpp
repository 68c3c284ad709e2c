// The check of the profile file names that pages give the Windows platform object.
// Input: a line with the application-data folder (UTF-8), then the file name as UTF-16
// units (any unit).
// Promises: a name is taken only when its clean form lies strictly inside the clean
// folder: no "." or ".." part, no empty part and no backslash is left in it; a plain
// name inside an absolute folder is always taken.
#include <QDir>
#include <QString>
#include <QStringList>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "roomweb/pages/windowsapi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = bytes.find('\n');
    const std::string folderBytes = cut == std::string::npos ? bytes : bytes.substr(0, cut);
    const QString folder = QString::fromUtf8(folderBytes.data(), int(folderBytes.size()));
    const QString name =
        cut == std::string::npos ? QString() : fuzz::utf16Text(data + cut + 1, size - cut - 1);

    QString path;
    const bool inside = lumo::fileInsideFolder(folder, name, path);
    const QString root = QDir::cleanPath(QString(folder).replace('\\', '/'));
    if (inside) {
        FUZZ_CHECK(!folder.isEmpty(), "an empty folder holds " << path.toStdString());
        FUZZ_CHECK(path.startsWith(root + '/') && path.size() > root.size() + 1,
                   path.toStdString() << " outside " << root.toStdString());
        FUZZ_CHECK(!path.contains('\\'), path.toStdString());
        const QStringList below = path.mid(root.size() + 1).split('/');
        for (const QString& part : below) {
            FUZZ_CHECK(!part.isEmpty() && part != "." && part != "..",
                       "part \"" << part.toStdString() << "\" of " << path.toStdString());
        }
    }

    // The name's last part alone, put inside the folder.
    const QString plain = name.section(QRegExp("[/\\\\]"), -1);
    const bool absolute = QRegExp("(/|[A-Za-z]:/).+").exactMatch(root);
    if (absolute && !plain.isEmpty() && plain != "." && plain != "..") {
        QString plainPath;
        FUZZ_CHECK(lumo::fileInsideFolder(folder, folder + '/' + plain, plainPath),
                   fuzz::printable(plain.toStdString()) << " in " << root.toStdString());
        FUZZ_CHECK(plainPath == root + '/' + plain, plainPath.toStdString());
    }
    return 0;
}
