// The record names that pages give "ChannelAudio" (recordCustomFileName) and the record
// path built from one beside the client's recorded file.
// Input: a line with the recorded file's path (UTF-8), then the name as UTF-16 units (any
// unit). A path line "@" stands for a file in a record folder with links that lead
// inside, outside and nowhere (tests/support/linkedfolder.h).
// Promises: a name is taken only when it is one plain part (no separator, not "." or
// "..", no "..") with no zero; the path built from a taken name is the recorded file's
// folder as the client wrote it, one "/" and the name, or nothing; where the client's
// rename to it lands (every link followed, as the kernel walks it) is directly inside
// where the folder lands, and its last part is no link. In the record folder with
// links, a plain name that is no link is always given a path.
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "fuzz/support/landing.h"
#include "kzbase/testing.h"
#include "roomweb/channel/recordname.h"
#include "roomweb/core/realpath.h"
#include "tests/support/linkedfolder.h"

namespace {

std::string show(const QString& text) {
    return fuzz::printable(text.toUtf8().toStdString());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const LinkedFolder& linkedFolder = fuzz::linkedFolder("rec");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = bytes.find('\n');
    const std::string pathBytes = cut == std::string::npos ? bytes : bytes.substr(0, cut);
    QString recorded = QString::fromUtf8(pathBytes.data(), int(pathBytes.size()));
    const QString name =
        cut == std::string::npos ? QString() : fuzz::utf16Text(data + cut + 1, size - cut - 1);
    const bool linked = recorded == QLatin1String("@");
    if (linked)
        recorded = linkedFolder.path("20261215.mp3");

    kzbase::testing::clearLog();  // the client keeps every line written
    const bool taken = lumo::isPlainRecordName(name);
    if (name.contains('/') || name.contains('\\') || name.contains(QStringLiteral("..")) ||
        name.isEmpty() || name == QStringLiteral(".") || name.contains(QChar(0)))
        FUZZ_CHECK(!taken, show(name) << " taken");
    if (!taken)
        return 0;

    const QString path = lumo::recordPathWithName(recorded, name);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]{0,31}\\z"));
    if (linked && plain.match(name).hasMatch() && !LinkedFolder::linkNames().contains(name))
        FUZZ_CHECK(!path.isEmpty(), "a plain name given no path: " << show(name));
    if (path.isEmpty())
        return 0;

    const int last = std::max(recorded.lastIndexOf('/'), recorded.lastIndexOf('\\'));
    if (last < 0) {
        FUZZ_CHECK(path == name, show(path));
    } else {
        const QString folder = recorded.left(last);
        FUZZ_CHECK(path == folder + '/' + name, show(path) << " not in " << show(folder));
    }
    // The rename lands where the clean path leads, the folder where its clean form does.
    const QString lands = fuzz::landing(lumo::absoluteCleanPath(path));
    const QString folderLands = fuzz::landing(
        lumo::absoluteCleanPath(last < 0 ? QStringLiteral(".") : recorded.left(last + 1)));
    FUZZ_CHECK(lands.left(lands.lastIndexOf('/')) == (folderLands == "/" ? QString() : folderLands),
               show(path) << " lands at " << show(lands) << ", not in " << show(folderLands));
    FUZZ_CHECK(!fuzz::endsInLink(lumo::absoluteCleanPath(path)),
               "a rename onto a link: " << show(path));
    return 0;
}
