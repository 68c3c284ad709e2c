// Temporary files made in the system's temporary folder, remembered so that reset() can
// remove what the tests left.
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <mutex>
#include <vector>

#include "kzutility/testing.h"
#include "kzutility/ufile.h"
#include "state.h"

namespace {

struct TempFiles {
    std::mutex mutex;
    std::vector<std::wstring> made;
};

TempFiles& tempFiles() {
    static auto* s = new TempFiles;
    return *s;
}

}  // namespace

namespace kzutility::ufile {

// Partly emulated: an empty file of a new name in Qt's temporary folder.
std::wstring GetLumoTempFile() {
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/lumoXXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open())
        return std::wstring();
    const std::wstring path = file.fileName().toStdWString();
    TempFiles& s = tempFiles();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.made.push_back(path);
    return path;
}

}  // namespace kzutility::ufile

namespace kzutility::testing {

std::vector<std::wstring> lumoTempFiles() {
    TempFiles& s = tempFiles();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.made;
}

}  // namespace kzutility::testing

namespace kzutility::detail {

void resetTempFiles() {
    std::vector<std::wstring> made;
    {
        TempFiles& s = tempFiles();
        std::lock_guard<std::mutex> lock(s.mutex);
        made.swap(s.made);
    }
    for (const std::wstring& path : made)
        QFile::remove(QString::fromStdWString(path));
}

}  // namespace kzutility::detail
