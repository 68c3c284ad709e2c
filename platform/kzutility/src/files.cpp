// Files and folders, and the 7z extractor, over the platform's file system. Paths may use
// '\' or '/', as on Windows.
#include <QTextCodec>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "kzutility/testing.h"
#include "kzutility/ufile.h"
#include "kzutility/zip.h"
#include "platform/archive.h"
#include "platform/recorder.h"
#include "platform/utf8.h"
#include "state.h"

namespace {

// Converts to UTF-8 and turns every backslash into a slash, so Windows-style paths work:
// L"a\\b.txt" becomes "a/b.txt".
std::filesystem::path platformPath(const std::wstring& path) {
    std::string utf8 = platform::toUtf8(path);
    for (char& c : utf8) {
        if (c == '\\')
            c = '/';
    }
    return std::filesystem::path(utf8);
}

// The client's narrow code page, as UTF-8.
std::string fromClientText(const std::string& text) {
    // Looked up on the first call only and shared by every later call.
    static QTextCodec* const codec = QTextCodec::codecForName("GBK");
    return codec->toUnicode(text.data(), int(text.size())).toStdString();
}

// State shared by UnZip7zToDisk and the testing hooks. The mutex guards works. calls is written
// outside that lock.
struct Extraction {
    std::mutex mutex;
    bool works = true;
    platform::Recorder<kzutility::testing::UnzipCall> calls;
};

Extraction& extraction() {
    // Allocated once and never freed, so it stays usable while other statics are destroyed.
    static auto* e = new Extraction;
    return *e;
}

}  // namespace

namespace kzutility::ufile {

bool DeleteFileOrDirectory(const std::wstring& path) {
    std::error_code error;
    // remove_all returns the count removed. A missing path removes 0 and gives false, as does an
    // empty path or any error code.
    return !path.empty() && std::filesystem::remove_all(platformPath(path), error) > 0 && !error;
}

bool ReadFileData(const std::wstring& path, std::string& data) {
    data.clear();
    std::error_code error;
    const std::filesystem::path file = platformPath(path);
    // An empty path, a folder or a missing file gives false with data left empty. The error_code
    // overload reports failure instead of throwing.
    if (path.empty() || !std::filesystem::is_regular_file(file, error))
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching end of file sets only eof and fail, so only a hard read error (bad) counts as
    // failure.
    return !in.bad();
}

bool CheckDirectoryExist(const std::wstring& path) {
    std::error_code error;
    // A missing path or any file-system error gives false through the error_code overload.
    return !path.empty() && std::filesystem::is_directory(platformPath(path), error);
}

}  // namespace kzutility::ufile

namespace kzutility::zip {

// Partly emulated: reads the stand-in's archives (platform/archive.h), not 7z.
bool UnZip7zToDisk(const std::string& archive, const std::string& folder) {
    Extraction& e = extraction();
    testing::UnzipCall call{fromClientText(archive), fromClientText(folder)};
    // The call is recorded before works is checked, so tests see attempts even while extraction is
    // set to fail.
    e.calls.record(call);
    {
        std::lock_guard<std::mutex> lock(e.mutex);
        if (!e.works)
            return false;
    }
    // Both names have already been converted from the client code page to UTF-8.
    return platform::archive::extract(call.archive, call.folder);
}

}  // namespace kzutility::zip

namespace kzutility::testing {

std::vector<UnzipCall> unZip7zCalls() {
    return extraction().calls.calls();
}

void setUnZip7zWorks(bool works) {
    Extraction& e = extraction();
    std::lock_guard<std::mutex> lock(e.mutex);
    e.works = works;
}

}  // namespace kzutility::testing

namespace kzutility::detail {

// Clears the recorded calls and lets extraction succeed again.
void resetExtraction() {
    Extraction& e = extraction();
    e.calls.reset();
    std::lock_guard<std::mutex> lock(e.mutex);
    e.works = true;
}

}  // namespace kzutility::detail
