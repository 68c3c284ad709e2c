// The check of the profile file names that pages give the Windows platform object.
// Input: a line with the application-data folder (UTF-8), then the file name as UTF-16
// units (any unit). A folder line "@" stands for a folder with links that lead inside,
// outside and nowhere (tests/support/linkedfolder.h), the name then below it.
// Promises: a name is taken only when it has no zero and its file, where the write lands
// (every link followed, as the kernel walks it), lies strictly below where the folder
// lands, and its last part is no link; the path given back is the name's clean absolute
// form, with no "." or ".." part and no backslash. In the folder with links, a name of
// plain parts that passes no link is always taken.
#include <QString>
#include <QStringList>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "fuzz/support/landing.h"
#include "kzbase/testing.h"
#include "roomweb/core/realpath.h"
#include "roomweb/pages/windowsapi.h"
#include "tests/support/linkedfolder.h"

namespace {

std::string show(const QString& text) {
    return fuzz::printable(text.toUtf8().toStdString());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const LinkedFolder& linkedFolder = fuzz::linkedFolder("appdata");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = bytes.find('\n');
    const std::string folderBytes = cut == std::string::npos ? bytes : bytes.substr(0, cut);
    QString folder = QString::fromUtf8(folderBytes.data(), int(folderBytes.size()));
    QString name =
        cut == std::string::npos ? QString() : fuzz::utf16Text(data + cut + 1, size - cut - 1);
    const bool linked = folder == QLatin1String("@");
    const bool plain = linked && fuzz::isPlainBelow(name, LinkedFolder::linkNames());
    if (linked) {
        folder = linkedFolder.inside();
        name = folder + '/' + name;
    }

    kzbase::testing::clearLog();  // the client keeps every line written
    QString path;
    const bool inside = lumo::fileInsideFolder(folder, name, path);
    FUZZ_CHECK(inside || !plain, "a plain name refused: " << show(name));
    if (!inside)
        return 0;
    FUZZ_CHECK(!folder.isEmpty(), "an empty folder holds " << show(path));
    FUZZ_CHECK(!name.contains(QChar(0)), "a name with a zero taken: " << show(name));
    FUZZ_CHECK(path == lumo::absoluteCleanPath(name), show(path));
    FUZZ_CHECK(!path.contains('\\'), show(path));
    for (const QString& part : path.mid(1).split('/')) {
        FUZZ_CHECK(!part.isEmpty() && part != "." && part != "..",
                   "part \"" << show(part) << "\" of " << show(path));
    }
    const QString lands = fuzz::landing(path);
    const QString folderLands = fuzz::landing(lumo::absoluteCleanPath(folder));
    FUZZ_CHECK(fuzz::isBelow(lands, folderLands),
               show(path) << " lands at " << show(lands) << ", outside " << show(folderLands));
    FUZZ_CHECK(!fuzz::endsInLink(path), "a write to a link: " << show(path));
    return 0;
}
