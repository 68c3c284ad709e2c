// Files over the platform's file calls. A file handle is a kernel object holding the
// descriptor. Opens without FILE_SHARE_DELETE are remembered so that renaming a file
// that someone holds fails as on Windows (how a running program keeps its library).
#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

#include "errors.h"
#include "handles.h"
#include "platform/recorder.h"
#include "resets.h"
#include "wide.h"
#include "win32/testing.h"

using win32::detail::errorOf;

namespace {

// Turns every backslash into a slash so a path written as "dir\\a.txt" opens as "dir/a.txt"; drive
// letters and other Windows syntax pass through unchanged.
std::string platformPath(const char* path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// Resolves the path with realpath so that different spellings of one file, such as "a/../b" and
// "b", give the same key in the holders set; when realpath fails, for example because the file is
// gone, the path comes back exactly as given.
std::string canonical(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

// Shared registry of paths opened without FILE_SHARE_DELETE. It is a multiset because one file may
// be opened that way several times: each such open adds one entry and each destroyed FileObject
// removes one.
struct Holders {
    std::mutex mutex;
    std::multiset<std::string> paths;  // canonical paths opened without FILE_SHARE_DELETE
};

// Allocated on first use and never deleted, so the registry outlives any FileObject whose
// destructor runs late in program exit.
Holders& holders() {
    static auto* h = new Holders;
    return *h;
}

class FileObject : public win32::detail::KernelObject {
public:
    FileObject(int fd, std::string heldPath) : m_fd(fd), m_heldPath(std::move(heldPath)) {}
    // Closes the descriptor, then removes one entry for the held path. erase(find(...)) drops a
    // single copy, so other handles to the same file stay recorded; erasing by key would drop them
    // all. CreateFileA inserted this exact string before building the object.
    ~FileObject() override {
        close(m_fd);
        if (!m_heldPath.empty()) {
            Holders& h = holders();
            std::lock_guard<std::mutex> lock(h.mutex);
            h.paths.erase(h.paths.find(m_heldPath));
        }
    }
    // Reports the file object as signalled at every moment.
    bool isSignaled() override { return true; }
    int fd() const { return m_fd; }

private:
    int m_fd;
    std::string m_heldPath;
};

// Recorder of the UTF-8 paths passed to GetFileAttributesExW; fileAttributeQueries reads it and
// resetFiles clears it.
platform::Recorder<std::string>& attributeQueries() {
    static auto* r = new platform::Recorder<std::string>;
    return *r;
}

// 100 ns units since 1601 of a time in seconds and nanoseconds since 1970.
FILETIME fileTimeOf(const timespec& time) {
    // Seconds between the two epochs named above. Worked example: tv_sec 0 and tv_nsec 250 give
    // 11644473600 * 10000000 + 2 = 116444736000000002 units; nanoseconds below 100 are dropped.
    // The low 32 bits become dwLowDateTime and the high 32 bits dwHighDateTime.
    constexpr uint64_t kEpochDifference = 11644473600ull;
    const uint64_t units =
        (uint64_t(time.tv_sec) + kEpochDifference) * 10000000ull + uint64_t(time.tv_nsec) / 100;
    return FILETIME{DWORD(units), DWORD(units >> 32)};
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

extern "C" {

// Partly emulated: sharing is checked only by MoveFileA; attributes and security are ignored.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD, HANDLE) {
    // A null name is rejected before anything reads it.
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const bool read = desiredAccess & GENERIC_READ;
    const bool write = desiredAccess & GENERIC_WRITE;
    // GENERIC_READ with GENERIC_WRITE gives O_RDWR, GENERIC_WRITE alone gives O_WRONLY, and
    // anything else, including zero access, gives O_RDONLY.
    int flags = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    // CREATE_NEW uses O_EXCL, so open fails when the file already exists. TRUNCATE_EXISTING and
    // every other value are refused as an invalid parameter.
    switch (creationDisposition) {
        case CREATE_NEW:
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
    }
    std::string path = platformPath(fileName);
    // O_CLOEXEC keeps the descriptor out of child processes. 0644 applies only when O_CREAT makes
    // a new file, and the umask still trims it.
    int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetLastError(errorOf(errno));
        return INVALID_HANDLE_VALUE;
    }
    std::string held;
    // The path is resolved only after open succeeded, so a file just created already exists and
    // realpath can resolve it.
    if (!(shareMode & FILE_SHARE_DELETE)) {
        held = canonical(path);
        Holders& h = holders();
        std::lock_guard<std::mutex> lock(h.mutex);
        h.paths.insert(held);
    }
    // The object owns both the descriptor and the held path. Its destructor closes the one and
    // releases the other when the last reference goes.
    return win32::detail::insertHandle(std::make_shared<FileObject>(fd, held));
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED) {
    // The cast yields null both for unknown handles and for handles to other kinds of kernel
    // object; either case is reported as ERROR_INVALID_HANDLE.
    auto object = std::dynamic_pointer_cast<FileObject>(win32::detail::lookupHandle(file));
    // Zeroed first, so the caller reads 0 on every failure path.
    if (bytesWritten)
        *bytesWritten = 0;
    if (!object || (!buffer && bytesToWrite)) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const char* p = static_cast<const char*>(buffer);
    DWORD done = 0;
    // Loops because write may accept fewer bytes than asked for. A zero-length request writes
    // nothing and succeeds. On an error partway through, *bytesWritten stays 0 even though some
    // bytes went out.
    while (done < bytesToWrite) {
        ssize_t n = write(object->fd(), p + done, bytesToWrite - done);
        if (n < 0) {
            SetLastError(errorOf(errno));
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (bytesWritten)
        *bytesWritten = done;
    return TRUE;
}

// Partly emulated: only the directory and archive attributes are reported.
DWORD GetFileAttributesA(LPCSTR fileName) {
    struct stat st {};
    // stat follows symbolic links. The only attribute derived is whether the target is a
    // directory.
    if (!fileName || stat(platformPath(fileName).c_str(), &st) != 0) {
        // errno is read only when stat actually ran, that is, when fileName is not null.
        SetLastError(fileName ? errorOf(errno) : ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
}

// Partly emulated: only the directory and archive attributes are reported; a program
// named "x.exe" is the file "x" of this platform when there is no "x.exe".
DWORD GetFileAttributesW(LPCWSTR fileName) {
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string path = win32::detail::toUtf8(fileName);
    DWORD attributes = GetFileAttributesA(path.c_str());
    // The fallback runs only after a failure and only for names longer than four characters, so
    // "x.exe" qualifies and ".exe" alone does not.
    if (attributes != INVALID_FILE_ATTRIBUTES || path.size() <= 4)
        return attributes;
    std::string tail = path.substr(path.size() - 4);
    // The extension is compared in lower case, so "X.EXE" also falls back to "X".
    std::transform(tail.begin(), tail.end(), tail.begin(), ::tolower);
    if (tail != ".exe")
        return attributes;
    // Keeps the first lookup's error, so a failed fallback reports the error for the name the
    // caller gave rather than for the stripped one.
    const DWORD error = GetLastError();
    attributes = GetFileAttributesA(path.substr(0, path.size() - 4).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        SetLastError(error);
    return attributes;
}

// Partly emulated: only the directory and archive attributes are reported; the creation
// and access times are the last change's.
BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
    if (!fileName || !info || level != GetFileExInfoStandard) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = win32::detail::toUtf8(fileName);
    // Every call with valid arguments is recorded, even when the file turns out to be missing.
    // Calls rejected above are not recorded.
    attributeQueries().record(path);
    struct stat st {};
    // platformPath runs again because the converted name may still contain backslashes.
    if (stat(platformPath(path.c_str()).c_str(), &st) != 0) {
        SetLastError(errorOf(errno));
        return FALSE;
    }
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
    data->dwFileAttributes =
        S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    data->ftLastWriteTime = fileTimeOf(st.st_mtim);
    data->ftCreationTime = data->ftLastWriteTime;
    data->ftLastAccessTime = data->ftLastWriteTime;
    // Directories report size 0. Otherwise the size is split into two 32-bit halves: 5 GiB =
    // 0x140000000 gives nFileSizeHigh 1 and nFileSizeLow 0x40000000.
    const uint64_t size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
    data->nFileSizeHigh = DWORD(size >> 32);
    data->nFileSizeLow = DWORD(size);
    return TRUE;
}

BOOL MoveFileA(LPCSTR existingFileName, LPCSTR newFileName) {
    if (!existingFileName || !newFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string from = platformPath(existingFileName);
    std::string to = platformPath(newFileName);
    // Both existence checks come before rename. On this platform rename silently replaces an
    // existing target, while MoveFileA refuses one with ERROR_ALREADY_EXISTS.
    if (!exists(from)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (exists(to)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    {
        Holders& h = holders();
        std::lock_guard<std::mutex> lock(h.mutex);
        // The mutex is held only for this lookup. canonical(from) matches the stored key when both
        // spellings resolve through realpath to the same file.
        if (h.paths.count(canonical(from))) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    if (rename(from.c_str(), to.c_str()) != 0) {
        SetLastError(errorOf(errno));
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"

namespace win32::testing {

// Returns what the recorder holds of the paths GetFileAttributesExW was asked about.
std::vector<std::string> fileAttributeQueries() {
    return attributeQueries().calls();
}

}  // namespace win32::testing

namespace win32::detail {

// Clears only the recorded attribute queries. Held paths stay recorded as long as their handles
// live.
void resetFiles() {
    attributeQueries().reset();
}

}  // namespace win32::detail
