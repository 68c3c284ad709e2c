#include "roomweb/desktop/edu/dwmapiloader.h"

#include <mutex>

#include "roomweb/core/moduleregistration.h"

namespace {

using GetWindowAttribute = long (*)(HWND, DWORD, void*, DWORD);
constexpr DWORD kExtendedFrameBounds = 9;  // DWMWA_EXTENDED_FRAME_BOUNDS
constexpr long kOk = 0;                    // S_OK

// Loaded once, under the mutex; unloading frees the library and forgets the export, so
// that a later load of this library (which may stay mapped) loads it again.
struct DwmLibrary {
    std::mutex mutex;
    bool tried = false;
    HMODULE module = nullptr;
    GetWindowAttribute getWindowAttribute = nullptr;
};

// Never destroyed: the registration frees the library from its own static destructor.
DwmLibrary& dwm() {
    static auto* library = new DwmLibrary;
    return *library;
}

GetWindowAttribute loadedExport() {
    DwmLibrary& d = dwm();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!d.tried) {
        d.tried = true;
        d.module = LoadLibraryW(L"dwmapi.dll");
        if (d.module) {
            d.getWindowAttribute = reinterpret_cast<GetWindowAttribute>(
                reinterpret_cast<void (*)()>(GetProcAddress(d.module, "DwmGetWindowAttribute")));
        }
    }
    return d.getWindowAttribute;
}

void freeLibrary() {
    DwmLibrary& d = dwm();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (d.module)
        FreeLibrary(d.module);
    d.module = nullptr;
    d.getWindowAttribute = nullptr;
    d.tried = false;
}

const lumo::ModuleRegistration g_registration(nullptr, &freeLibrary);

}  // namespace

bool dwmExtendedFrameBounds(HWND window, RECT* bounds) {
    GetWindowAttribute get = loadedExport();
    return get && get(window, kExtendedFrameBounds, bounds, sizeof(RECT)) == kOk;
}
