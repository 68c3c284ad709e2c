// The record names that pages give "ChannelAudio" (recordCustomFileName) and the record
// path built from one beside the client's recorded file.
// Input: a line with the recorded file's path (UTF-8), then the name as UTF-16 units (any
// unit).
// Promises: a name is taken only when it is one plain part (no separator, not "." or
// "..", no ".."); the path built from a taken name is the recorded file's folder as the
// client wrote it, one "/" and the name, so nothing of the name reaches above that
// folder; a name with a separator or ".." is never taken.
#include <QString>
#include <algorithm>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "roomweb/channel/recordname.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = bytes.find('\n');
    const std::string pathBytes = cut == std::string::npos ? bytes : bytes.substr(0, cut);
    const QString recorded = QString::fromUtf8(pathBytes.data(), int(pathBytes.size()));
    const QString name =
        cut == std::string::npos ? QString() : fuzz::utf16Text(data + cut + 1, size - cut - 1);

    const bool taken = lumo::isPlainRecordName(name);
    if (name.contains('/') || name.contains('\\') || name.contains(QStringLiteral("..")) ||
        name.isEmpty() || name == QStringLiteral("."))
        FUZZ_CHECK(!taken, fuzz::printable(name.toStdString()) << " taken");
    if (!taken)
        return 0;

    const QString path = lumo::recordPathWithName(recorded, name);
    const int last = std::max(recorded.lastIndexOf('/'), recorded.lastIndexOf('\\'));
    if (last < 0) {
        FUZZ_CHECK(path == name, path.toStdString());
        return 0;
    }
    const QString folder = recorded.left(last);
    FUZZ_CHECK(path.size() == folder.size() + 1 + name.size(), path.toStdString());
    FUZZ_CHECK(path.startsWith(folder) && path.at(folder.size()) == '/',
               path.toStdString() << " not in " << folder.toStdString());
    FUZZ_CHECK(path.mid(folder.size() + 1) == name, path.toStdString());
    return 0;
}
