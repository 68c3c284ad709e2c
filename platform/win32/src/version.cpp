// Version resources: only the FileDescription that tests give an image, in a block of
// this stand-in's own layout.
#include <winver.h>

#include <cstddef>
#include <cwchar>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>

#include "apicalls.h"
#include "resets.h"
#include "win32/testing.h"
#include "wide.h"

namespace {

// kMagic marks a buffer as a block written by GetFileVersionInfoW; VerQueryValueW answers FALSE
// for data that does not start with it.
constexpr DWORD kMagic = 0x56455253;  // "VERS"
// The language and code page go into the block's translation pair and, as hex, into the
// FileDescription path that VerQueryValueW accepts.
constexpr WORD kLanguage = 0x0409;
constexpr WORD kCodePage = 0x04B0;

// The description runs past its declared single element up to its terminator, so a block is only
// as big as blockSize says and must sit in a buffer of at least that size.
struct Block {
    DWORD magic;
    WORD translation[2];
    WCHAR description[1];  // as long as the text, with its terminator
};

// Paths are kept as UTF-8 and matched exactly, so a differently cased path finds no description.
struct Descriptions {
    std::mutex mutex;
    std::map<std::string, std::wstring> byPath;
};

Descriptions& descriptions() {
    // Allocated and never freed, so lookups made from static destructors at exit still find a live
    // map and mutex.
    static auto* d = new Descriptions;
    return *d;
}

bool descriptionOf(LPCWSTR fileName, std::wstring& description) {
    if (!fileName)
        return false;
    Descriptions& d = descriptions();
    std::lock_guard<std::mutex> lock(d.mutex);
    // The copy into `description` happens under the lock, so a test replacing the entry meanwhile
    // cannot tear it.
    auto it = d.byPath.find(win32::detail::toUtf8(fileName));
    if (it == d.byPath.end())
        return false;
    description = it->second;
    return true;
}

// Header bytes plus the text and its terminator: "Tool" takes the description's offset plus 5
// WCHARs.
DWORD blockSize(const std::wstring& description) {
    return static_cast<DWORD>(offsetof(Block, description) +
                              (description.size() + 1) * sizeof(WCHAR));
}

// Unit by unit through towlower, so "\VARFILEINFO\Translation" matches; texts of different length
// never match.
bool sameText(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

extern "C" {

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle) {
    win32::detail::recordApiCall("GetFileVersionInfoSizeW " + win32::detail::toUtf8(fileName));
    // The handle is always zeroed, whether or not the file has a description.
    if (handle)
        *handle = 0;
    std::wstring description;
    if (!descriptionOf(fileName, description)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    return blockSize(description);
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD size, LPVOID data) {
    std::wstring description;
    if (!data || !descriptionOf(fileName, description)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    // The size check comes before any write, so a short buffer is left untouched.
    if (size < blockSize(description)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* block = static_cast<Block*>(data);
    block->magic = kMagic;
    block->translation[0] = kLanguage;
    block->translation[1] = kCodePage;
    description.copy(block->description, description.size());
    block->description[description.size()] = L'\0';
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID data, LPCWSTR subBlock, LPVOID* buffer, PUINT length) {
    auto* block = static_cast<const Block*>(data);
    if (!block || block->magic != kMagic || !subBlock || !buffer || !length)
        return FALSE;
    wchar_t hex[9];
    // Lower-case hex of both values in sequence, 8 digits plus terminator; sameText makes the
    // caller's case irrelevant.
    std::swprintf(hex, 9, L"%04x%04x", kLanguage, kCodePage);
    const std::wstring asked = subBlock;
    if (sameText(asked, L"\\VarFileInfo\\Translation")) {
        *buffer = const_cast<WORD*>(block->translation);
        *length = sizeof block->translation;
        return TRUE;
    }
    if (sameText(asked, std::wstring(L"\\StringFileInfo\\") + hex + L"\\FileDescription")) {
        *buffer = const_cast<WCHAR*>(block->description);
        *length = static_cast<UINT>(std::wcslen(block->description) + 1);
        return TRUE;
    }
    return FALSE;
}

}  // extern "C"

namespace win32::detail {

void resetVersions() {
    Descriptions& d = descriptions();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.byPath.clear();
}

}  // namespace win32::detail

namespace win32::testing {

void setFileDescription(const std::string& path, const std::wstring& description) {
    Descriptions& d = descriptions();
    std::lock_guard<std::mutex> lock(d.mutex);
    // A second call for the same path replaces the first description.
    d.byPath[path] = description;
}

}  // namespace win32::testing
