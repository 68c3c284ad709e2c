// The desktop window manager's window attributes. Windows exports them from
// "dwmapi.dll", a system library; here that library is this stand-in, so the function is
// reached only through LoadLibrary and GetProcAddress, never declared.
#include <objbase.h>
#include <windows.h>

#include <map>
#include <mutex>

#include "resets.h"
#include "win32/testing.h"

namespace {

constexpr DWORD kExtendedFrameBounds = 9;
const HRESULT kInvalidHandle = static_cast<HRESULT>(0x80070006L);

struct DwmState {
    std::mutex mutex;
    std::map<HWND, RECT> bounds;
};

DwmState& dwm() {
    static auto* s = new DwmState;
    return *s;
}

}  // namespace

// Partly emulated: the extended frame bounds only, those a test set or else the window's
// rectangle.
extern "C" HRESULT DwmGetWindowAttribute(HWND window, DWORD attribute, void* value, DWORD size) {
    if (attribute != kExtendedFrameBounds || !value || size != sizeof(RECT))
        return E_INVALIDARG;
    RECT rect{};
    if (!GetWindowRect(window, &rect))
        return kInvalidHandle;
    {
        DwmState& s = dwm();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.bounds.find(window);
        if (it != s.bounds.end())
            rect = it->second;
    }
    *static_cast<RECT*>(value) = rect;
    return S_OK;
}

namespace win32::detail {

void resetDwm() {
    DwmState& s = dwm();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.bounds.clear();
}

}  // namespace win32::detail

namespace win32::testing {

void setDwmFrameBounds(HWND window, const RECT& bounds) {
    DwmState& s = dwm();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.bounds[window] = bounds;
}

}  // namespace win32::testing
