// Checks the Windows build of the library from outside, as the client uses it: loaded by
// name, the export resolved by name, the installation identifier read from the registry.
// The test run sets InstallIdentification to 000123 before starting this program.
// Prints each failed check and exits with 1 when any failed.
#include <windows.h>

#include <cstdio>
#include <string>

#include "prodinfo/prodinfo.h"

namespace {

// Counts failed checks; main's exit code depends only on it.
int g_failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++g_failures;
    }
}

const wchar_t kKey[] = L"Software\\kyzel\\lumo";
const wchar_t kValue[] = L"InstallIdentification";

// Keeps the library loaded for the object's lifetime. m_get stays null when either the load or the
// lookup fails, and loaded() reports both.
class Library {
public:
    Library() : m_module(LoadLibraryW(L"prodinfo.dll")) {
        if (m_module)
            m_get = reinterpret_cast<GetProductInfoFunction>(
                reinterpret_cast<void*>(GetProcAddress(m_module, "getProductInfo")));
    }
    ~Library() {
        if (m_module)
            FreeLibrary(m_module);
    }
    bool loaded() const { return m_get != nullptr; }

    // The answer, or "<result>:<text>" when the result is not 1.
    std::wstring ask(const wchar_t* key, int capacity = 64) {
        // Every unit is set to '#', and unit 63 terminates, so an untouched buffer reads back as
        // 63 markers.
        wchar_t buffer[64];
        for (wchar_t& c : buffer)
            c = L'#';
        buffer[63] = 0;
        // m_get is called unchecked, so callers check loaded() first.
        int result = m_get(key, buffer, capacity);
        // For example, capacity 4 on a 4-unit name gives "0:" followed by its first 3 units.
        return result == 1 ? std::wstring(buffer) : std::to_wstring(result) + L":" + buffer;
    }

private:
    HMODULE m_module;
    GetProductInfoFunction m_get = nullptr;
};

// Creates the key if needed and stores a string; the size is in bytes and counts the terminator.
void setValue(const wchar_t* text) {
    HKEY key = nullptr;
    if (RegCreateKeyW(HKEY_CURRENT_USER, kKey, &key) != ERROR_SUCCESS) {
        check(false, "registry key can be created");
        return;
    }
    DWORD size = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
    check(RegSetValueExW(key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size) ==
              ERROR_SUCCESS,
          "registry value can be set");
    RegCloseKey(key);
}

// A fresh load reads the registry anew.
std::wstring installIdAfterReload() {
    // The local Library frees the module on return. A later call therefore loads it afresh, as
    // long as no other Library still holds it.
    Library library;
    return library.loaded() ? library.ask(L"FromId") : L"not loaded";
}

void checkVersionResource() {
    DWORD ignored = 0;
    // When size is 0 the lookup failed, and each check below is false before any query touches the
    // empty data.
    DWORD size = GetFileVersionInfoSizeW(L"prodinfo.dll", &ignored);
    std::string data(size, '\0');
    check(size && GetFileVersionInfoW(L"prodinfo.dll", 0, size, data.data()),
          "version resource present");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // MAKELONG(33, 9) puts 9 in the high word and 33 in the low word, matching the major and minor
    // parts of 9.33.0.0.
    check(size && VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) &&
              fixed->dwFileVersionMS == MAKELONG(33, 9) && fixed->dwFileVersionLS == 0 &&
              fixed->dwProductVersionMS == MAKELONG(33, 9),
          "file and product version 9.33.0.0");
    wchar_t* name = nullptr;
    check(size &&
              VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\ProductName",
                             reinterpret_cast<void**>(&name), &length) &&
              std::wstring(name) == L"Lumo",
          "product name Lumo");
}

}  // namespace

int main() {
    {
        // Scoped to the block so this load is freed before the reload checks below.
        Library library;
        if (!library.loaded()) {
            std::printf("FAILED: prodinfo.dll loads and exports getProductInfo\n");
            return 1;
        }
        check(library.ask(L"ProductName") == L"Lumo", "ProductName");
        check(library.ask(L"ProductVersion") == L"9.33", "ProductVersion");
        check(library.ask(L"FullProductVersion") == L"Lumo 9.33.0.0 (2024.04.07) r2406639",
              "FullProductVersion");
        check(library.ask(L"UniqueVersion") == L"9210F000", "UniqueVersion");
        check(library.ask(L"ProductVersionForStat") == L"9.33.0.0", "ProductVersionForStat");
        check(library.ask(L"productname") == L"", "keys are case-sensitive");
        check(library.ask(L"ProductName", 5) == L"Lumo", "capacity 5 holds the name");
        check(library.ask(L"ProductName", 4) == L"0:Lum", "capacity 4 cuts the name");
        // The result is 0 and the buffer keeps its 63 markers.
        check(library.ask(L"ProductName", -5) == L"0:" + std::wstring(63, L'#'),
              "negative capacity leaves the buffer");
        check(library.ask(L"FromId") == L"123", "FromId from 000123");
        setValue(L"77");
        // The changed value is not seen until the library is loaded again.
        check(library.ask(L"FromId") == L"123", "FromId kept within a load");
    }
    check(installIdAfterReload() == L"77", "FromId read again after a reload");
    setValue(L"-5");
    check(installIdAfterReload() == L"0", "FromId from -5");
    setValue(L"007xyz");
    check(installIdAfterReload() == L"7", "FromId from 007xyz");
    // With the key gone, the read fails and a new load answers "0".
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
    check(installIdAfterReload() == L"0", "FromId without the key");
    checkVersionResource();

    if (g_failures == 0)
        std::printf("prodinfo.dll: all checks passed\n");
    return g_failures == 0 ? 0 : 1;
}
